# PCRE2 and ICU for the WebAssembly build, from the prefix that scripts/build-deps.sh web
# prints (-DSAKUBUN_WEB_DEPS=<prefix>), under the names the native build finds them by.
if(NOT SAKUBUN_WEB_DEPS OR NOT EXISTS "${SAKUBUN_WEB_DEPS}/BUILD-INFO")
  message(FATAL_ERROR "SAKUBUN_WEB_DEPS must name the prefix printed by scripts/build-deps.sh web")
endif()

function(sakubun_web_library target file)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${SAKUBUN_WEB_DEPS}/lib/${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${SAKUBUN_WEB_DEPS}/include")
endfunction()

sakubun_web_library(PkgConfig::PCRE2 libpcre2-8.a)
sakubun_web_library(ICU::uc libicuuc.a)
sakubun_web_library(ICU::data libicudata.a)

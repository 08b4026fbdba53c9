# Sourced by update-catalog.sh and check-catalog.sh: how the program's messages are extracted,
# so that both see the same ones. The markers are those of src/messages/translation.h:
# tr(text), tr_n(singular, plural, count), and tr_noop(text) for a text translated where it
# is used.
extract_messages() {
  local pot="$1"
  local sources=()
  mapfile -t sources < <(find src -name '*.cc' -o -name '*.h' | LC_ALL=C sort)
  xgettext --language=C++ --from-code=UTF-8 --keyword --keyword=tr --keyword=tr_n:1,2 \
    --keyword=tr_noop --add-comments=TRANSLATORS: --sort-by-file \
    --package-name=sakubun --msgid-bugs-address="the sakubun issue tracker" -o "$pot" "${sources[@]}"
}

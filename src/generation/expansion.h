// Placeholder: phrase expansion and frame rewriting land with the run subsystem.
#pragma once

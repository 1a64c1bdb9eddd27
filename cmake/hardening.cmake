# The hardening every Debian package is built with (what dpkg-buildflags gives): stack
# protectors, the checked forms of the C library's string and I/O calls, format strings checked,
# and the relocations read-only and bound at start. The checked calls need the optimiser, so they
# are left out of Debug builds; the sanitizer and fuzzing builds check memory their own way, and
# the Windows build has neither the checked calls nor -z now.
if(WIN32 OR KESTRA_SANITIZE OR KESTRA_TSAN OR KESTRA_FUZZ)
  return()
endif()
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro,-z,now)

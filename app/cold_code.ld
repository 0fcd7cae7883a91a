/* The code a game does not run while it plays, gathered at the end of the
   executable's code: what runs at its end or at a key press (the best scores,
   the replay's encoding and fingerprint, Print's PNG, the world board's
   client), in other modes (--verify's PC, a replay's player, --help), with a
   settings file (its parser), or on an exception (the unwinder). The kernel
   maps the 64 KiB around each page a program touches, so code that never runs
   costs memory only when it shares those 64 KiB with code that does; gathered
   here, whole stretches of it stay on disk. Added to the linker's own script
   (INSERT); sections of a file are taken here before the default script's
   .text sees them. Only each file's own functions (the _ZN[!S] and the like
   exclude the C++ library's templates a file happens to instantiate first,
   which hot code calls too). A pattern that matches nothing costs nothing
   but the memory it would have saved. */
SECTIONS
{
  .text.cold :
  {
    *libpengorm_player_files.a:world.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libpengorm_player_files.a:screenshot.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libpengorm_player_files.a:settings_text.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libpengorm_keep.a:picture_png.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libpengorm_keep.a:best_order.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libpengorm_app.a:best_scores.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libpengorm_app.a:replay_file.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libpengorm_app.a:saved_file.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libpengorm_app.a:saved_file_posix.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libpengorm_app.a:end_wait.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libreplay.a:codec.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libreplay.a:player.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libreplay.a:file_hash.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libreplay.a:sha256.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libheadless_pc.a:headless.cpp.o(.text._ZN[!S]* .text._ZNK[!S]* .text._ZZN[!S]* .text._ZL* .text.unlikely.*)
    *libpengorm_app.a:options.cpp.o(.text._ZN3app5usage*)
    *libinih.a:*(.text .text.*)
    *libgcc_eh.a:*(.text .text.*)
    *libstdc++.a:eh_personality.o(.text .text.*)
    *libstdc++.a:eh_throw.o(.text .text.*)
    *libstdc++.a:eh_catch.o(.text .text.*)
    *libstdc++.a:functexcept.o(.text .text.*)
    *libstdc++.a:snprintf_lite.o(.text .text.*)
    *libstdc++.a:eh_call.o(.text .text.*)
    *libstdc++.a:eh_aux_runtime.o(.text .text.*)
    *libstdc++.a:eh_terminate.o(.text .text.*)
    *libstdc++.a:bad_alloc.o(.text .text.*)
    *libstdc++.a:bad_array_new.o(.text .text.*)
    *libstdc++.a:bad_cast.o(.text .text.*)
    *libstdc++.a:bad_typeid.o(.text .text.*)
    *libstdc++.a:guard_error.o(.text .text.*)
    *libstdc++.a:fs_path.o(.text._ZNSt10filesystem7__cxx1116filesystem_error*)
    *libstdc++.a:fs_ops.o(.text._ZNSt10filesystem7__cxx1116filesystem_error*)
  }
}
INSERT AFTER .text;

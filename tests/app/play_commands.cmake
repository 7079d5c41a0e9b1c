# `cafe play` from the command line, where no display is needed: it must answer at once
# rather than open a window (runs that need a display are in tests/render/).
set_tests_properties(command.play_without_window PROPERTIES
  ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
cafe_command_test(NAME play_bad_size RC 2 ARGS "play|--memory|--size|540by960"
  OUTPUT "--size: expected WxH")
cafe_command_test(NAME play_help_lists_options RC 0 ARGS "play|--help"
  OUTPUT "--bot.*--size.*--frames.*--screenshot.*--bench")

# SPDX-License-Identifier: GPL-3.0-or-later
# The walls between the program's layers, checked on every build: each
# product source's #include lines are read and held against what its layer
# may see. Run as `cmake -DROOT=<source folder> -DSTAMP=<file> -P check_includes.cmake`;
# the build stops with every offending line named.
#
#   platform/system    files, folders, volumes, clock, record files, text
#   platform/desktop   the media bus and the sound output (system below it)
#   platform/desktop/sound  the sound module: SDL, and its own two headers
#   platform/ui        control kinds, dialogs, accessibility (system below it)
#   forms  <-  playback, playlist, about  <-  app
#
# A layer names another's header from the source root ("platform/ui/label.h"),
# never by a path that climbs ("../") or starts in its own folder, so an
# include reads the same wherever it stands and resolves to the file in the
# tree.

set(rooms
  platform/desktop/sound platform/system platform/desktop platform/ui forms playback playlist about app)

# Which folders each room may include from, by the start of the path.
set(sees_platform/system platform/system/)
set(sees_platform/desktop/sound platform/desktop/sound/ platform/desktop/audio.h)
set(sees_platform/desktop platform/desktop/ platform/system/)
set(sees_platform/ui platform/ui/ platform/system/)
set(sees_forms forms/ platform/ui/ platform/system/)
set(sees_playback playback/ forms/ platform/)
set(sees_playlist playlist/ forms/ platform/)
set(sees_about about/ forms/ platform/)
set(sees_app app/ playback/ playlist/ about/ forms/ platform/)

# System headers that belong to one room alone: widgets and the window
# system to the UI room, SQLite to the system room, SDL to the sound module,
# D-Bus to the desktop room. Qt's own core (strings, decoders) is anyone's
# below the forms; the layers above platform use no Qt header at all.
set(widget_headers "^(QtWidgets/)?Q(Abstract(Button|ItemView|ScrollArea|Slider|SpinBox)|Accessible|Action|Application|BoxLayout|CheckBox|ComboBox|Dialog|FileDialog|Frame|GraphicsView|GridLayout|HBoxLayout|HeaderView|Label|Layout|LineEdit|ListView|ListWidget|MainWindow|Menu|MenuBar|MessageBox|PushButton|ScrollArea|ScrollBar|Slider|SpinBox|Splitter|Style|StyleOption|StyledItemDelegate|TabWidget|TextEdit|ToolButton|ToolTip|TreeView|TreeWidget|VBoxLayout|Widget|WidgetAction)([A-Z][A-Za-z]*)?$|^QtWidgets")
set(owners
  platform/ui "${widget_headers}|^(xcb|X11)/"
  platform/system "^sqlite3"
  platform/desktop/sound "^(SDL|SDL2/)"
  platform/desktop "^(QtDBus/)?QDBus|^dbus/")
function(room_may_include room header verdict)
  set(${verdict} TRUE PARENT_SCOPE)
  set(rest ${owners})
  while(rest)
    list(POP_FRONT rest owner headers)
    if(header MATCHES "${headers}")
      if(NOT room STREQUAL owner)
        set(${verdict} FALSE PARENT_SCOPE)
      endif()
      return()
    endif()
  endwhile()
  if(header MATCHES "^Q[A-Za-z]" AND NOT room MATCHES "^platform/")
    set(${verdict} FALSE PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp ${ROOT}/forms/*.h ${ROOT}/forms/*.cpp
  ${ROOT}/playback/*.h ${ROOT}/playback/*.cpp ${ROOT}/playlist/*.h ${ROOT}/playlist/*.cpp
  ${ROOT}/about/*.h ${ROOT}/about/*.cpp ${ROOT}/app/*.h ${ROOT}/app/*.cpp)

set(faults "")
foreach(source IN LISTS sources)
  set(room "")
  foreach(candidate IN LISTS rooms)
    if(source MATCHES "^${candidate}/")
      set(room ${candidate})
      break()
    endif()
  endforeach()
  if(room STREQUAL "")
    string(APPEND faults "\n  ${source}: lies in no layer; platform/ code belongs in ui/, system/ or desktop/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(header ${CMAKE_MATCH_1})
      set(allowed FALSE)
      if(NOT header MATCHES "(^|/)\\.\\.?/")
        foreach(prefix IN LISTS sees_${room})
          string(LENGTH "${prefix}" length)
          string(SUBSTRING "${header}" 0 ${length} start)
          if(start STREQUAL prefix)
            set(allowed TRUE)
          endif()
        endforeach()
      endif()
      if(NOT allowed)
        string(REPLACE ";" ", " seen "${sees_${room}}")
        string(APPEND faults "\n  ${source}: #include \"${header}\": ${room}/ sees only ${seen}")
      elseif(NOT EXISTS ${ROOT}/${header})
        string(APPEND faults "\n  ${source}: #include \"${header}\": no such file in the tree")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]*)>")
      room_may_include(${room} "${CMAKE_MATCH_1}" allowed)
      if(NOT allowed)
        string(APPEND faults "\n  ${source}: #include <${CMAKE_MATCH_1}>: not for ${room}/")
      endif()
    endif()
  endforeach()
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "Includes that cross the walls between layers:${faults}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()

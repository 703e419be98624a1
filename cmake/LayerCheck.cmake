# The core library must stay buildable and testable without a window, a sound card or a
# voice: no file of kvcore may include, directly or through our own headers, a Qt, OpenAL,
# espeak-ng or speech-dispatcher header, nor a header of ours whose code lives in the
# platform back ends (kvplatform) or the windows (kvgui). Checked when the build is
# configured, and again whenever one of the files read changes; a violation stops the build
# with the chain of includes that leads there.

function(kv_check_core_layer)
  get_target_property(_core kvcore SOURCES)
  get_target_property(_platform kvplatform SOURCES)
  get_target_property(_gui kvgui SOURCES)

  # Our headers whose code is not in the core.
  set(_upper_headers "")
  foreach(_src IN LISTS _platform _gui)
    string(REGEX REPLACE "\\.cpp$" ".h" _header "${_src}")
    if(EXISTS "${_header}")
      file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}" "${_header}")
      list(APPEND _upper_headers "${_rel}")
    endif()
  endforeach()
  set(_forbidden_system "^(Q[A-Za-z]*|Qt[A-Za-z]+/.*|AL/.*|espeak-ng/.*|espeak/.*|libspeechd\\.h|speech-dispatcher/.*)$")

  foreach(_src IN LISTS _core)
    file(RELATIVE_PATH _start "${CMAKE_SOURCE_DIR}" "${_src}")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_src}")
    set(_queue "${_start}")
    set(_seen "${_start}")
    set(_via_${_start} "${_start}")
    while(_queue)
      list(POP_FRONT _queue _file)
      file(STRINGS "${CMAKE_SOURCE_DIR}/${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      foreach(_line IN LISTS _lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" _inc "${_line}")
        if(_inc MATCHES "${_forbidden_system}")
          message(FATAL_ERROR "kvcore must not see ${_inc}: ${_via_${_file}} -> ${_inc}")
        endif()
        if(NOT EXISTS "${CMAKE_SOURCE_DIR}/${_inc}")
          continue()
        endif()
        if(_inc IN_LIST _upper_headers)
          message(FATAL_ERROR "kvcore must not include the back-end or window header ${_inc}: ${_via_${_file}} -> ${_inc}")
        endif()
        set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${_inc}")
        if(NOT _inc IN_LIST _seen)
          list(APPEND _seen "${_inc}")
          list(APPEND _queue "${_inc}")
          set(_via_${_inc} "${_via_${_file}} -> ${_inc}")
        endif()
      endforeach()
    endwhile()
  endforeach()
endfunction()

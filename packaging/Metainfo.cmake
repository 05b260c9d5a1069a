# The AppStream metadata. AppStream names screenshots by web address only, so they go in only
# when the address where docs/images/ is published is known; without one the metadata names
# none rather than a placeholder. Included by CMakeLists.txt; the packaging tests also run it
# as a script to check both forms:
#   cmake -DSCREENSHOT_URL=<address or empty> -DOUTPUT=<file> -P Metainfo.cmake

# The user guide's pictures, with their captions; the first is the default screenshot.
set(KJ65_SCREENSHOTS
    "editor.png|The parameter editor, every value of the module in one table"
    "panel.png|The tab/drawbar panel, live with the module"
    "updater.png|The update window after connecting"
    "cc-editor.png|The MIDI CC set editor")
set(KJ65_METAINFO_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/com.veltrano.KJ65_Editor.metainfo.xml.in)
get_filename_component(KJ65_IMAGES ${CMAKE_CURRENT_LIST_DIR}/../docs/images ABSOLUTE)

function(kj65_write_metainfo url output)
  set(KJ65_METAINFO_SCREENSHOTS "")
  if(NOT url STREQUAL "")
    if(NOT url MATCHES "^https?://[^ ]+$")
      message(FATAL_ERROR "KJ65_SCREENSHOT_URL must be an http or https address, not \"${url}\"")
    endif()
    string(REGEX REPLACE "/+$" "" url "${url}")
    set(kind "default")
    string(APPEND KJ65_METAINFO_SCREENSHOTS "  <screenshots>\n")
    foreach(row IN LISTS KJ65_SCREENSHOTS)
      string(REPLACE "|" ";" row "${row}")
      list(GET row 0 image)
      list(GET row 1 caption)
      if(NOT EXISTS ${KJ65_IMAGES}/${image})
        message(FATAL_ERROR "The AppStream metadata names ${image}, which docs/images/ lacks (tools/screenshots.sh)")
      endif()
      string(APPEND KJ65_METAINFO_SCREENSHOTS
        "    <screenshot type=\"${kind}\">\n"
        "      <caption>${caption}</caption>\n"
        "      <image>${url}/${image}</image>\n"
        "    </screenshot>\n")
      set(kind "extra")
    endforeach()
    string(APPEND KJ65_METAINFO_SCREENSHOTS "  </screenshots>\n")
  endif()
  configure_file(${KJ65_METAINFO_TEMPLATE} ${output} @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  kj65_write_metainfo("${SCREENSHOT_URL}" "${OUTPUT}")
endif()

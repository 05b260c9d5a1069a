# The release history kept by hand in CHANGELOG.md, and the time the package's files carry.
# Included by packaging/CMakeLists.txt (the package's changelog), by ManPage.cmake (the date
# in the man pages) and by cpack through CPackProjectConfig.cmake (the times in the archive).
#
# CHANGELOG.md: a section per release, newest first, headed "## <version> (<YYYY-MM-DD>)" and
# holding a list whose items start with "- " and continue on lines indented by two blanks.
# Text before the first section is the file's own preamble.

set(KJ65_RELEASE_HEADING "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")

# Seconds from 1970-01-01 to the start of the day <year>-<month>-<day> (UTC), in <out_var>;
# the day of the week (0 = Sunday) in <out_var>_WEEKDAY.
function(kj65_day_epoch year month day out_var)
  # Days from the civil date, counted in 400-year eras that start on 1 March.
  math(EXPR y "${year}")
  math(EXPR m "${month}")
  math(EXPR d "${day}")
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR mp "${m} + 9")
  else()
    math(EXPR mp "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  math(EXPR epoch "${days} * 86400")
  math(EXPR weekday "(${days} + 4) % 7")  # 1970-01-01 was a Thursday
  set(${out_var} ${epoch} PARENT_SCOPE)
  set(${out_var}_WEEKDAY ${weekday} PARENT_SCOPE)
endfunction()

# The lines of <file> in <out_var> as a list whose items never split: ";" stands as "<semi>",
# "[" and "]" as "<lb>" and "<rb>" (list syntax would read them); kj65_unquote turns them back.
function(kj65_read_lines file out_var)
  file(READ ${file} text)
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE ";" "<semi>" text "${text}")
  string(REPLACE "[" "<lb>" text "${text}")
  string(REPLACE "]" "<rb>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

function(kj65_unquote text out_var)
  string(REPLACE "<semi>" ";" text "${text}")
  string(REPLACE "<lb>" "[" text "${text}")
  string(REPLACE "<rb>" "]" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The newest release of <changelog>: its version and the epoch of its date.
function(kj65_newest_release changelog version_var epoch_var)
  kj65_read_lines(${changelog} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "${KJ65_RELEASE_HEADING}")
      kj65_day_epoch(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} epoch)
      set(${version_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
      set(${epoch_var} ${epoch} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${changelog} has no release section (\"## <version> (<YYYY-MM-DD>)\")")
endfunction()

# The time of the source: SOURCE_DATE_EPOCH when the caller set it, else the time of the last
# commit, else (a tarball without git) the date of the newest release in CHANGELOG.md.
function(kj65_source_date_epoch source_dir out_var)
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set(${out_var} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  find_program(KJ65_GIT git)
  if(KJ65_GIT AND EXISTS ${source_dir}/.git)
    execute_process(COMMAND ${KJ65_GIT} -C ${source_dir} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
      set(${out_var} ${epoch} PARENT_SCOPE)
      return()
    endif()
  endif()
  kj65_newest_release(${source_dir}/CHANGELOG.md version epoch)
  set(${out_var} ${epoch} PARENT_SCOPE)
endfunction()

# The Debian changelog of <package> made from <changelog>, in <out_var>. Fails when the newest
# release is not <version>: a release gets its entry before it is packaged.
function(kj65_debian_changelog changelog package version maintainer out_var)
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  kj65_read_lines(${changelog} lines)
  set(out "")
  set(trailer "")
  set(newest "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${KJ65_RELEASE_HEADING}")
      string(APPEND out "${trailer}")
      if(newest STREQUAL "")
        set(newest ${CMAKE_MATCH_1})
      endif()
      kj65_day_epoch(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} epoch)
      list(GET weekdays ${epoch_WEEKDAY} weekday)
      math(EXPR month_index "${CMAKE_MATCH_3} - 1")
      list(GET months ${month_index} month)
      string(APPEND out "${package} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${maintainer}  ${weekday}, ${CMAKE_MATCH_4} ${month} ${CMAKE_MATCH_2} 00:00:00 +0000\n\n")
    elseif(newest STREQUAL "" OR line STREQUAL "")
      # the preamble, and blank lines between items
    elseif(line MATCHES "^- (.+)$")
      string(APPEND out "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  ([^ ].*)$")
      string(APPEND out "    ${CMAKE_MATCH_1}\n")
    else()
      kj65_unquote("${line}" line)
      message(FATAL_ERROR "${changelog}:${number}: neither a release heading, a list item (\"- \") "
                          "nor its continuation (two blanks): \"${line}\"")
    endif()
  endforeach()
  if(newest STREQUAL "")
    message(FATAL_ERROR "${changelog} has no release section (\"## <version> (<YYYY-MM-DD>)\")")
  endif()
  if(NOT newest STREQUAL version)
    message(FATAL_ERROR "${changelog}: the newest release is ${newest}, the project's version is "
                        "${version}: add a section for ${version} before packaging it")
  endif()
  string(APPEND out "${trailer}")
  string(REGEX REPLACE "\n\n$" "\n" out "${out}")
  kj65_unquote("${out}" out)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

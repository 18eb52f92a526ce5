# Writes what Debian wants in /usr/share/doc/vantrel2, from the files that
# already say it, so that nothing is kept by hand in two places:
#   copyright  the licence, from LICENSE, in Debian's machine-readable form;
#   changelog  the releases, from the metainfo's <releases>, in Debian's
#              changelog form (compressed by the caller).
#
#   cmake -DLICENSE=LICENSE -DMETAINFO=x.metainfo.xml -DMAINTAINER="Name <a@b>"
#         -DOUT_DIR=dir -P debian_docs.cmake
file(READ "${LICENSE}" license)
if(NOT license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "${LICENSE} is not the MIT licence with one copyright line")
endif()
set(holder "${CMAKE_MATCH_1}")
set(terms "${CMAKE_MATCH_2}")
# Each line of the text one space in; an empty line is " .".
string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms " ${terms}")
file(WRITE "${OUT_DIR}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Vantrel2
Upstream-Contact: ${MAINTAINER}

Files: *
Copyright: ${holder}
License: Expat
${terms}
")

# The releases, newest first as the metainfo lists them. Each <release> has
# its version and date on its opening line and a <p> a line for each item.
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(days Sun Mon Tue Wed Thu Fri Sat)
set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
file(STRINGS "${METAINFO}" lines ENCODING UTF-8)
set(changelog "")
set(in_release FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "<release version=\"([^\"]+)\" date=\"([0-9]+)-([0-9]+)-([0-9]+)\"")
        set(version ${CMAKE_MATCH_1})
        set(year ${CMAKE_MATCH_2})
        math(EXPR month "${CMAKE_MATCH_3}")
        math(EXPR day "${CMAKE_MATCH_4}")
        # The day of the week (Sakamoto's method), which Debian's date carries.
        math(EXPR index "${month} - 1")
        list(GET offsets ${index} offset)
        list(GET months ${index} month_name)
        set(y ${year})
        if(month LESS 3)
            math(EXPR y "${y} - 1")
        endif()
        math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
        list(GET days ${weekday} day_name)
        if(day LESS 10)
            set(day "0${day}")
        endif()
        string(APPEND changelog "vantrel2 (${version}) unstable; urgency=medium\n\n")
        set(in_release TRUE)
        set(items 0)
    elseif(in_release AND line MATCHES "<p>(.*)</p>")
        string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
        math(EXPR items "${items} + 1")
    elseif(in_release AND line MATCHES "</release>|<release [^>]*/>")
        if(items EQUAL 0)
            message(FATAL_ERROR "release ${version} in ${METAINFO} has no description")
        endif()
        string(APPEND changelog
               "\n -- ${MAINTAINER}  ${day_name}, ${day} ${month_name} ${year} 00:00:00 +0000\n\n")
        set(in_release FALSE)
    endif()
endforeach()
if(changelog STREQUAL "")
    message(FATAL_ERROR "no release in ${METAINFO}")
endif()
string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}")
file(WRITE "${OUT_DIR}/changelog" "${changelog}")

# Puts the page's licence and the notices of the run-time code compiled into
# it in a comment at the head of the page, just after its character set
# (which browsers look for in the first 1024 bytes), so that a copy saved
# from the browser keeps them.
#
#   cmake -DPAGE=vantrel2.html -DNOTICE=web.txt -P page_notice.cmake
file(READ "${PAGE}" page)
file(READ "${NOTICE}" notice)
if(notice MATCHES "--")
    message(FATAL_ERROR "${NOTICE} holds \"--\", which an HTML comment may not")
endif()
set(charset "<meta charset=\"utf-8\">\n")
string(FIND "${page}" "${charset}" at)
if(at LESS 0)
    message(FATAL_ERROR "${PAGE} has no ${charset}")
endif()
string(LENGTH "${charset}" length)
math(EXPR at "${at} + ${length}")
string(SUBSTRING "${page}" 0 ${at} head)
string(SUBSTRING "${page}" ${at} -1 rest)
file(WRITE "${PAGE}" "${head}<!--\n${notice}-->\n${rest}")

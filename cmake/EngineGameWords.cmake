# cmake -DSOURCE_DIR=<repo> [-DCHECK_DIR=<folder>] -P cmake/EngineGameWords.cmake
#
# The engine knows no game: fails when a file under engine/ (or CHECK_DIR)
# names one of the game's words below, in code or in a comment. The game's
# content reaches the engine through its registration points instead (the
# command line's options, the sound bank, the type registry).
#
# A word counts as a word part: "gem", "gems", "gem_spawn", "Gem",
# "GemAnimator" and "onEarnGem" hit; "management" does not. Lowercase forms
# need a non-letter before them, capitalised ones may follow a lowercase
# letter (camelCase); either may take a plural "s" and must not run on into
# more lowercase letters. "Vexo" is checked capitalised only: the namespace
# and the VEXO_ build and environment names are the project's, not the
# game's. Words an engine uses for itself (backend, title, cube, blink,
# race as in "data race", minimap as a picture from above) are left out.
cmake_minimum_required(VERSION 3.22)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "pass -DSOURCE_DIR=<repository root>")
endif()
if(NOT CHECK_DIR)
  set(CHECK_DIR ${SOURCE_DIR}/engine)
endif()

# The game's words, each also checked capitalised.
set(game_words
  nibo car racing lap stage tutorial checkpoint crown gem spanner booster skill fireball
  invisibility turret wallet shop leaderboard autopilot
  --backend --list-stages)
# Names checked only as written.
set(game_names Vexo GameManager LevelManager BackendManager SoundManager)

set(lower "")
set(upper "${game_names}")
foreach(w ${game_words})
  list(APPEND lower ${w})
  string(SUBSTRING ${w} 0 1 first)
  if(first MATCHES "[a-z]")
    string(TOUPPER ${first} first)
    string(SUBSTRING ${w} 1 -1 rest)
    list(APPEND upper "${first}${rest}")
  endif()
endforeach()
list(JOIN lower "|" lower_alt)
list(JOIN upper "|" upper_alt)
set(word_regex "((^|[^A-Za-z])(${lower_alt})|(${upper_alt}))s?([^a-z]|$)")

file(GLOB_RECURSE files RELATIVE ${CHECK_DIR} ${CHECK_DIR}/*)
list(SORT files)
set(hits 0)
foreach(f ${files})
  if(NOT f MATCHES "(\\.(h|hpp|cpp|vert|frag|glsl|cmake|txt))$")
    continue()
  endif()
  file(STRINGS ${CHECK_DIR}/${f} found REGEX "${word_regex}")
  if(NOT found)
    continue()
  endif()
  # Only files with a hit are read line by line, for the line numbers. List
  # separators and brackets (which keep CMake from splitting a list) are
  # swapped for harmless characters first.
  file(READ ${CHECK_DIR}/${f} text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(line MATCHES "${word_regex}")
      string(STRIP "${line}" shown)
      message("  ${f}:${n}: ${shown}")
      math(EXPR hits "${hits} + 1")
    endif()
  endforeach()
endforeach()

list(JOIN game_words ", " words)
list(JOIN game_names ", " names)
if(hits GREATER 0)
  message(FATAL_ERROR "the engine names the game on ${hits} line(s), see above (game words: ${words}; ${names})")
endif()
message("engine: no game word (${words}; ${names})")

# Run at every build (cmake -P): writes OUTPUT, the header that names the
# version and the commit the tree is built from, and leaves it untouched
# when its text is the same, so that only a new commit or a change to the
# tree rebuilds what includes it. In: SOURCE_DIR, OUTPUT, VERSION, GIT (the
# git program, or empty).
#
# The commit is the full hash of HEAD (an abbreviated one grows with the
# repository, and two clones of one commit would differ), followed by
# "-dirty" when the tree differs from it: a change to a tracked file,
# staged or not, or a file git does not ignore and does not track. Only the
# tree's own history counts, not that of a repository it was unpacked into,
# and a tree without one is "unknown". A tree owned by another user (make
# as root in a user's clone) still reads its own.
set(commit unknown)
# The tree's own repository, whatever the build was started from.
unset(ENV{GIT_DIR})
unset(ENV{GIT_WORK_TREE})
unset(ENV{GIT_INDEX_FILE})
unset(ENV{GIT_OBJECT_DIRECTORY})
unset(ENV{GIT_CEILING_DIRECTORIES})
if(GIT)
  set(git ${GIT} -c safe.directory=${SOURCE_DIR} -C ${SOURCE_DIR})
  execute_process(COMMAND ${git} rev-parse --show-prefix
    RESULT_VARIABLE status OUTPUT_VARIABLE prefix ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0 AND prefix STREQUAL "")
    execute_process(COMMAND ${git} rev-parse --verify HEAD
      RESULT_VARIABLE status OUTPUT_VARIABLE head ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(status EQUAL 0 AND head MATCHES "^[0-9a-f]+$")
      # --no-optional-locks: a look, never a write into the repository.
      execute_process(COMMAND ${GIT} --no-optional-locks -c safe.directory=${SOURCE_DIR}
        -C ${SOURCE_DIR} status --porcelain --untracked-files=normal
        RESULT_VARIABLE status OUTPUT_VARIABLE changes ERROR_QUIET)
      set(commit ${head})
      # A tree whose state git cannot tell is not claimed clean.
      if(NOT status EQUAL 0 OR NOT changes STREQUAL "")
        string(APPEND commit -dirty)
      endif()
    endif()
  endif()
endif()

set(text "// Generated at build time by cmake/build_commit.cmake.
// The version and the commit, as the DLLs' ProductVersion and
// vornelix --version give them.
#define VORNELIX_BUILD_TEXT \"${VERSION} (commit ${commit})\"
")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()

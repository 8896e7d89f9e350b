#!/bin/sh
# help2man's view of a command's help: runs COMMAND OPTION and passes its output on in the
# form help2man reads.
# - The usage line starts with "Usage:" and holds the whole usage on one line (a long usage
#   is wrapped onto an indented second line), so that it becomes the SYNOPSIS.
# - A list item "  - text" keeps the lines indented below it in one line, and each item is a
#   paragraph of its own.
# - Lines indented by exactly four blanks (command lines of an example) stay apart.
# - A heading line ("Options:") starts a paragraph, so that it heads a section of its own.
#
#     sh man/help_text.sh COMMAND --help
"$1" "$2" | sed -e '1s/^usage:/Usage:/' -e '1{N;s/\n  */ /;}' | awk '
function indent(line) { match(line, /^ */); return RLENGTH }
function flush() { if (item != "") { print item; print ""; item = "" } }
{
    n = indent($0)
    if (item != "" && $0 != "" && n > itemIndent && substr($0, n + 1, 2) != "- ") {
        item = item " " substr($0, n + 1)
        next
    }
    flush()
    if (substr($0, n + 1, 2) == "- " && n > 0) {
        item = $0
        itemIndent = n
        next
    }
    if ((n == 4 && previous == 4) || ($0 ~ /^[A-Z][A-Za-z ]*:$/ && previous != -1))
        print ""
    print
    previous = ($0 == "") ? -1 : n
}
END { flush() }'

#!/bin/sh
# help2man's view of a command's help: runs COMMAND OPTION and passes its output on with the
# usage line as help2man reads a synopsis, "Usage:" and the whole usage on one line (a long
# usage is wrapped onto an indented second line).
#
#     sh man/help_text.sh COMMAND --help
"$1" "$2" | sed -e '1s/^usage:/Usage:/' -e '1{N;s/\n  */ /;}'

#!/bin/sh
# SYS d: puts the start-up files of the current drive's diskette (IO.SYS and
# DOS.SYS) on the diskette in drive d:, which makes it a boot disk. It is a
# command of the interpreter beside it.
exec "$(dirname "$0")/COMMAND.COM" /C SYS "$@"

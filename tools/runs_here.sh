#!/usr/bin/env bash
# Succeeds when this machine's kernel can start PROGRAM, whatever PROGRAM
# then does; fails when the kernel cannot run its kind of binary at all, as
# a 64-bit kernel built without 32-bit support answers any i386 program
# ("Exec format error"), even a static one. Run by bash, which says so
# rather than read the binary as a script.
#     tools/runs_here.sh PROGRAM
error=$("$1" </dev/null 2>&1 >/dev/null)
[[ $? != 126 || $error != *'Exec format error'* ]]

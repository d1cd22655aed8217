#!/bin/sh
# The Windows programs must run on a bare Windows: they may import only
# DLLs that every Windows has.  windows_dlls_test.sh OBJDUMP PROGRAM...
set -eu
objdump=$1
shift
status=0
for program in "$@"; do
  imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [ -n "$imports" ] || { echo "$program: no imports found" >&2; status=1; }
  for dll in $imports; do
    case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
      kernel32.dll | msvcrt.dll) ;;
      *) echo "$program needs $dll, which Windows does not bring" >&2; status=1 ;;
    esac
  done
done
exit $status

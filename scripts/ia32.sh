# Sourced by the scripts that run 32-bit (i686) Windows programs: tells whether this kernel runs
# 32-bit code itself, and otherwise has qemu-user run the 32-bit Wine loader through a
# binfmt_misc entry of this process's own, removed again by ia32_stop_emulation.
#
# binfmt_misc is consulted before the kernel's own ELF loader, so once an i386 entry is registered
# every 32-bit program is emulated, even on a kernel that could run it: native execution is only
# what works while no i386 entry is registered.

IA32_LOADER=/usr/lib/wine/wine
IA32_QEMU=/usr/bin/qemu-i386-static
IA32_BINFMT=/proc/sys/fs/binfmt_misc
IA32_ENTRY_PREFIX=onesetup-ia32-
IA32_ENTRY=  # the entry this process registered, if any

ia32_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# ia32_emulating_entries: the names of the enabled binfmt_misc entries that take i386 ELF programs
# (offset 0, magic with ELFCLASS32, little endian, e_machine 3), one a line.
ia32_emulating_entries() {
  local entry magic
  [ -r "$IA32_BINFMT/status" ] || return 0
  for entry in "$IA32_BINFMT"/*; do
    case ${entry##*/} in register|status) continue ;; esac
    grep -qx enabled "$entry" 2>/dev/null || continue
    grep -qx 'offset 0' "$entry" 2>/dev/null || continue
    magic=$(sed -n 's/^magic //p' "$entry" 2>/dev/null)
    [ "${magic:0:10}" = 7f454c4601 ] && [ "${magic:36:4}" = 0300 ] && echo "${entry##*/}"
  done
  return 0
}

# ia32_runs_natively: true when the kernel itself runs the 32-bit Wine loader (no i386 entry of
# binfmt_misc stands between them).
ia32_runs_natively() {
  [ -x "$IA32_LOADER" ] || return 1
  [ -z "$(ia32_emulating_entries)" ] || return 1
  timeout 20 "$IA32_LOADER" --version >/dev/null 2>&1
}

# ia32_remove_stale_entries: removes the entries that earlier runs registered and could not remove
# (a run killed on its time limit): those whose process is gone.
ia32_remove_stale_entries() {
  local entry pid
  for entry in "$IA32_BINFMT/$IA32_ENTRY_PREFIX"*; do
    [ -e "$entry" ] || continue
    pid=${entry##*"$IA32_ENTRY_PREFIX"}
    kill -0 "$pid" 2>/dev/null && continue
    echo -1 | ia32_as_root tee "$entry" >/dev/null || true
  done
}

# ia32_start_emulation: makes 32-bit programs run here. Nothing to do where the kernel runs them or
# an i386 entry is registered already; else mounts binfmt_misc if needed and registers
# qemu-i386-static (flag F: opened now, so it serves any mount namespace) under IA32_ENTRY.
# Fails, saying why, when 32-bit programs cannot be run.
ia32_start_emulation() {
  [ -x "$IA32_LOADER" ] || { echo "ia32.sh: $IA32_LOADER is missing (package wine32:i386)" >&2; return 1; }
  if [ ! -e "$IA32_BINFMT/register" ]; then
    ia32_as_root mount -t binfmt_misc binfmt_misc "$IA32_BINFMT" ||
      { echo "ia32.sh: binfmt_misc cannot be mounted on $IA32_BINFMT" >&2; return 1; }
  fi
  ia32_remove_stale_entries
  if ia32_runs_natively; then
    echo "ia32.sh: this kernel runs 32-bit programs itself"
    return 0
  fi
  if [ -z "$(ia32_emulating_entries)" ]; then
    [ -x "$IA32_QEMU" ] || { echo "ia32.sh: $IA32_QEMU is missing (package qemu-user-static)" >&2; return 1; }
    local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    IA32_ENTRY=$IA32_ENTRY_PREFIX$$
    printf '%s' ":$IA32_ENTRY:M::$magic:$mask:$IA32_QEMU:F" | ia32_as_root tee "$IA32_BINFMT/register" >/dev/null ||
      { IA32_ENTRY=; echo "ia32.sh: the i386 entry cannot be registered in $IA32_BINFMT" >&2; return 1; }
  fi
  echo "ia32.sh: 32-bit programs run under qemu-user emulation ($(ia32_emulating_entries | paste -sd' '))"
  timeout 120 "$IA32_LOADER" --version >/dev/null 2>&1 ||
    { echo "ia32.sh: $IA32_LOADER does not run under emulation either" >&2; return 1; }
}

# ia32_stop_emulation: removes the entry that ia32_start_emulation registered (for trap EXIT).
ia32_stop_emulation() {
  [ -n "$IA32_ENTRY" ] || return 0
  [ ! -e "$IA32_BINFMT/$IA32_ENTRY" ] || echo -1 | ia32_as_root tee "$IA32_BINFMT/$IA32_ENTRY" >/dev/null || true
  IA32_ENTRY=
}

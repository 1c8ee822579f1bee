/* Added to the linker's own script for setupstub.exe and uninst.exe (cmake/windows.cmake): the
   unwind tables that objects of the compiler's support libraries bring (64-bit division, the
   new-handler) are left out. The programs throw no exceptions and register no frames: nothing
   reads them, and on PE the few bytes take a section of their own, 512 bytes of the file. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame) *(.eh_frame.*) }
}
INSERT AFTER .text;

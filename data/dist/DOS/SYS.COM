SYS: puts the start-up files of this diskette (IO.SYS and DOS.SYS) on the
diskette in the drive it is given, which makes that diskette a boot disk.
ZEPSETUP runs it as "SYS B:".

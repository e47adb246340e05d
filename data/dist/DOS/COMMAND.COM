Command interpreter of the Zephran installation set.

The installer ZEPSETUP carries its own interpreter for the COPY, SYS and
directory commands it runs; COMSPEC names this file as the place the
interpreter is loaded from. A work data disk carries a copy while the
data files are copied onto it.

#!/bin/sh
# SETCLK: shows the system date and time at start-up. The clock of this
# machine is kept by the host system, so there is nothing to set here.
date '+Current date is %a %m-%d-%Y'
date '+Current time is %H:%M:%S'

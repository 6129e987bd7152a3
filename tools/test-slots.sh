#!/usr/bin/env bash
# How many tests ctest runs at once: three times the cores this process may use.
# Most tests spend their time waiting for a database, a child process or the
# emulator more than on a core: with twice as many, two cores stood idle for a
# sixth of the memory-checked run. Each test over the databases has a lane of its own.
echo $((3 * $(nproc)))

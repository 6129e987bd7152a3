#!/usr/bin/env bash
# How many tests ctest runs at once: twice the cores this process may use. Most
# tests spend their time waiting for a database, a child process or the emulator
# more than on a core, and each test over the databases has a lane of its own.
echo $((2 * $(nproc)))

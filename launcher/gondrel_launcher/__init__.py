"""The Linux desktop launcher of Gondrel: runs the Windows programs in a private Wine
prefix, connected to a real receiver, a running gpsd or a replayed recording."""

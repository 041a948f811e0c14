"""Exit codes of the launcher and the one exception that carries them to the user."""

OK = 0
GONDREL_ERROR = 1  # Gondrel reported an error, or ended without a position
USAGE = 2  # bad options, or settings that contradict the chosen source
SOURCE = 3  # the receiver, device or recording cannot be used
GPSD = 4  # gpsd does not answer
WINE = 5  # Wine is missing, or the prefix or the programs are not usable
NO_FIX = 6  # --timeout passed without a position
INTERRUPTED = 130  # Ctrl-C, as shells report it


class LauncherError(Exception):
    """A fault the user can act on: the message is shown as it stands."""

    def __init__(self, message, exit_code):
        super().__init__(message)
        self.exit_code = exit_code

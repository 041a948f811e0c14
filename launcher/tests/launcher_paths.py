"""Imported first by the launcher's tests that need more than its package: puts the package
and the e2e helpers that need no Wine (a receiver on a pseudo-terminal, a private gpsd) on
the import path."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))

"""Headless Chromium through chromedriver (Debian's chromium and chromium-driver), as the
map page's tests and benchmark drive it."""
import os
import shutil

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"


def start(profile_dir, width=1024, height=768, javascript=True):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in (
        "--headless=new",
        "--disable-gpu",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-extensions",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--hide-scrollbars",
        "--user-data-dir=" + profile_dir,
        "--window-size=%d,%d" % (width, height),
        "--force-device-scale-factor=1",
    ):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses root
    if not javascript:
        options.add_experimental_option(
            "prefs", {"profile.managed_default_content_settings.javascript": 2}
        )
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(
        service=Service(CHROMEDRIVER, log_output=os.devnull)
        if _service_takes_log_output()
        else Service(CHROMEDRIVER),
        options=options,
    )


def _service_takes_log_output():
    import inspect

    return "log_output" in inspect.signature(Service.__init__).parameters


def open_dialog(driver):
    """The text of an open alert, confirm or prompt, or None."""
    try:
        return driver.switch_to.alert.text
    except NoAlertPresentException:
        return None


def console_errors(driver):
    """The browser console's errors since the last call (CSP violations among them)."""
    return [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]

#!/usr/bin/python3
"""The what-if page in headless Chromium at phone size (390x844), on the demo
pool after round 2, without script and with it: every row a tap target of at
least 44 px with its radio inside, nothing wider than the phone; a winner
tapped and shown gives the chances under it in a link of its own, a later
winner then cut off from its earlier game is shown as such and nothing is
computed; with script a tap alone sends the form. Screenshots under
BUILD/screenshots/what-if-*.png.

    what_if_browser_test.py TOURNIX_POOL SOURCE_DIR BUILD_DIR
"""
import os
import re
import shutil
import sys
import tempfile
from urllib.parse import parse_qs, urlparse

import browser_util
from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

pool_bin, source, build = sys.argv[1:4]
shots = os.path.join(build, "screenshots")
os.makedirs(shots, exist_ok=True)
work = tempfile.mkdtemp(prefix="tournix-what-if-")
PHONE = (390, 844)

# Every tap target of the form: its links, buttons and choice rows; every
# radio inside its row.
SMALL_TARGETS = """
var small = [];
document.querySelectorAll('form a, button, label.choice').forEach(function (e) {
  var r = e.getBoundingClientRect();
  if (r.width > 0 && r.height < 44) small.push(e.outerHTML.slice(0, 90) + ': ' + r.height);
});
document.querySelectorAll('input[type=radio]').forEach(function (e) {
  if (!e.closest('label.choice')) small.push(e.outerHTML + ': not inside its row');
});
var d = document.documentElement;
if (d.scrollWidth > d.clientWidth) small.push('document ' + d.scrollWidth + '>' + d.clientWidth);
return small;
"""


def browser():
    return browser_util.chromium(work)


def next_page(driver, act):
    """Does `act` and waits until another page replaced this one."""
    old = driver.find_element(By.TAG_NAME, "html")
    act()

    def replaced(_):
        try:
            old.is_enabled()
            return False
        except WebDriverException:
            return True
    WebDriverWait(driver, 60).until(replaced)


def row(driver, game, team):
    return driver.find_element(
        By.XPATH, "//label[input[@name='g%d' and @value='%s']]" % (game, team))


def tap(driver, game, team):
    """Taps the row of `team` in game `game` (1..63): the whole row is the button."""
    row(driver, game, team).click()


def main_text(driver):
    return driver.find_element(By.TAG_NAME, "main").text


def check_phone(driver, what):
    small = driver.execute_script(SMALL_TARGETS)
    assert not small, (what, small)


def shoot(driver, name):
    driver.save_screenshot(os.path.join(shots, "what-if-%s.png" % name))


def query(driver):
    return parse_qs(urlparse(driver.current_url).query, keep_blank_values=True)


pool = os.path.join(work, "pool")
shutil.copytree(os.path.join(source, "demo"), pool)
proc, base = browser_util.serve(pool_bin, pool)
driver = browser()
try:
    driver.set_window_size(*PHONE)

    # Without script: tap, then the button; the answer is a link.
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
    driver.get(base + "what-if")
    text = main_text(driver)
    assert "No game is fixed" in text and "Chance of first" in text, text
    # Round 3 game 1: Florida Atlantic or Tennessee; round 4 waits for it.
    assert len(driver.find_elements(By.CSS_SELECTOR, "#row-g57 input[disabled]")) == 2
    check_phone(driver, "start")
    shoot(driver, "no-script-start")
    tap(driver, 49, "Florida Atlantic")
    assert driver.find_element(By.XPATH, "//input[@name='g49' and @value='Florida Atlantic']").is_selected()
    next_page(driver, lambda: driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click())
    assert query(driver)["g49"] == ["Florida Atlantic"], driver.current_url
    text = main_text(driver)
    assert "Round 3, game 1: Florida Atlantic" in text and "16384 outcomes" in text, text
    # The chosen winner now plays round 4 game 1.
    assert row(driver, 57, "Florida Atlantic").find_element(By.TAG_NAME, "input").is_enabled()
    check_phone(driver, "fixed")
    shoot(driver, "no-script-fixed")
    driver.execute_script("document.getElementById('row-g49').scrollIntoView()")
    shoot(driver, "no-script-fixed-rows")
    fixed_url = driver.current_url

    # Florida Atlantic to the final four, then round 3 game 1 given to the
    # other team: the later winner is cut off, shown at its game, not computed.
    tap(driver, 57, "Florida Atlantic")
    next_page(driver, lambda: driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click())
    assert "Round 4, game 1: Florida Atlantic" in main_text(driver)
    other = driver.find_element(
        By.XPATH, "//input[@name='g49' and @value!='Florida Atlantic' and @value!='']").get_attribute("value")
    tap(driver, 49, other)
    next_page(driver, lambda: driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click())
    text = main_text(driver)
    assert "These winners do not go together" in text and "Nothing was computed" in text, text
    assert "Chance of first" not in text, text
    assert "4.1=Florida Atlantic conflicts with 3.1=%s" % other in text, text
    conflict = driver.find_element(By.ID, "row-g57")
    assert "has-error" in conflict.get_attribute("class")
    check_phone(driver, "conflict")
    shoot(driver, "no-script-conflict")
    driver.execute_script("document.getElementById('row-g57').scrollIntoView()")
    shoot(driver, "no-script-conflict-row")

    # The link of an answer gives it again, script or not.
    driver.get(fixed_url)
    assert "Round 3, game 1: Florida Atlantic" in main_text(driver)

    # With script: one tap sends the form, without the games left open.
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
    driver.get(base + "what-if")
    teams = [e.get_attribute("value") for e in
             driver.find_elements(By.XPATH, "//input[@name='g63' and @value!='']")]
    assert teams == [], teams  # the final's teams are not known yet
    first = driver.find_elements(By.XPATH, "//input[@name='g50' and @value!='']")[0].get_attribute("value")
    next_page(driver, lambda: tap(driver, 50, first))
    assert query(driver) == {"g50": [first]}, driver.current_url
    text = main_text(driver)
    assert "Round 3, game 2: %s" % first in text and "Chance of first" in text, text
    check_phone(driver, "script")
    shoot(driver, "script-fixed")

    # The outlook page of the live site leads here.
    driver.get(base + "outlook.html")
    driver.find_element(By.PARTIAL_LINK_TEXT, "What if?")
    print("ok: the what-if page at %dx%d, screenshots in %s" % (PHONE + (shots,)))
finally:
    driver.quit()
    proc.terminate()
    proc.wait(timeout=10)
    shutil.rmtree(work, ignore_errors=True)

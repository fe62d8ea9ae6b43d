#!/usr/bin/python3
"""The pool manager's pages in headless Chromium at phone size (390x844), over
`tournix-pool serve --manager-passcode-file` on the demo pool before round 1:
a wrong passcode is refused, the right one logs in, one tap records game 1.1,
and Back and reload after it record nothing more. The pages are
photographed under BUILD/screenshots/manager-*.png.

    manager_browser_test.py TOURNIX_POOL SOURCE_DIR BUILD_DIR
"""
import os
import re
import shutil
import sys
import tempfile

import browser_util
from selenium import webdriver
from selenium.webdriver.common.by import By

pool_bin, source, build = sys.argv[1:4]
shots = os.path.join(build, "screenshots")
os.makedirs(shots, exist_ok=True)
work = tempfile.mkdtemp(prefix="tournix-manager-")
PASSCODE = "bracket keeper"

pool = os.path.join(work, "pool")
os.makedirs(pool)
for f in ["FIELD.DAT", "WEIGHTS.DAT", "TOURNIX.DAT", "SYNONYMS.DAT"]:
    shutil.copy(os.path.join(source, "demo", f), pool)
secret = os.path.join(work, "manager.txt")
with open(secret, "w") as out:
    out.write(PASSCODE + "\n")
os.chmod(secret, 0o600)

proc, base = browser_util.serve(pool_bin, pool, "--manager-passcode-file", secret)
driver = browser_util.chromium(work)


def main_text():
    return driver.find_element(By.TAG_NAME, "main").text


def log_in(passcode):
    driver.find_element(By.ID, "passcode").send_keys(passcode)
    driver.find_element(By.CSS_SELECTOR, "form[action='/manage/login'] button").click()


def assert_no_sideways_scrolling(page):
    width = driver.execute_script(
        "return [document.documentElement.scrollWidth, document.documentElement.clientWidth]")
    assert width[0] <= width[1], "the %s page scrolls sideways: %r" % (page, width)


# Links and buttons under 44 px high, as the entry form's test measures them.
SMALL_TARGETS = """
var small = [];
document.querySelectorAll('main a, main button, main input:not([type=hidden])').forEach(function (e) {
  var r = e.getBoundingClientRect();
  if (r.width > 0 && r.height < 44) small.push(e.outerHTML.slice(0, 90) + ': ' + r.height);
});
return small;
"""


def assert_tap_targets(page):
    small = driver.execute_script(SMALL_TARGETS)
    assert not small, (page, small)


def games_file():
    path = os.path.join(pool, "GAMES.DAT")
    return open(path, "rb").read() if os.path.exists(path) else None


try:
    driver.set_window_size(390, 844)
    driver.get(base + "manage")
    driver.save_screenshot(os.path.join(shots, "manager-login.png"))
    log_in("not it")
    assert "passcode is not right" in main_text(), main_text()
    log_in(PASSCODE)
    assert "Games under way" in main_text(), main_text()
    assert_no_sideways_scrolling("results")
    driver.save_screenshot(os.path.join(shots, "manager-results.png"))

    first = driver.find_element(By.CSS_SELECTOR, "form[action='/manage/result'] button")
    assert first.size["height"] >= 44, first.size
    winner = first.get_attribute("value")
    first.click()
    assert driver.current_url == base + "manage", driver.current_url
    text = main_text()
    assert "Recorded" in text and winner in text, text
    recorded = games_file()
    assert recorded is not None and winner.encode() in recorded, recorded
    assert not os.path.exists(os.path.join(pool, "ROUND1.DAT"))
    assert_tap_targets("results with a decided game")
    driver.save_screenshot(os.path.join(shots, "manager-recorded.png"))

    # The change was a POST answered by a redirect: reload and Back send nothing.
    driver.refresh()
    driver.back()
    driver.forward()
    assert games_file() == recorded, games_file()

    # A correction shows its review first and changes nothing until confirmed.
    driver.find_element(By.PARTIAL_LINK_TEXT, "Correct:").click()
    text = main_text()
    assert "What it changes" in text and "Standings that change" in text, text
    assert_no_sideways_scrolling("correction's review")
    assert_tap_targets("correction's review")
    driver.save_screenshot(os.path.join(shots, "manager-correct-review.png"))
    assert games_file() == recorded, games_file()

    driver.find_element(By.LINK_TEXT, "Entries").click()
    assert "Remove" in main_text(), main_text()
    assert_no_sideways_scrolling("entries")
    assert_tap_targets("entries")
    # On the phone the Remove links are in sight, not behind the table's own scrolling
    # (the tiebreaker, in the player line already, is left out there).
    right = driver.execute_script(
        "return [document.querySelector(\"a[href='/manage/remove?line=1']\")"
        ".getBoundingClientRect().right, document.documentElement.clientWidth]")
    assert right[0] <= right[1], ("Remove is off the screen", right)
    driver.save_screenshot(os.path.join(shots, "manager-entries.png"))
    driver.find_element(By.CSS_SELECTOR, "a[href='/manage/remove?line=1']").click()
    assert "What it changes" in main_text(), main_text()
    assert_tap_targets("removal's review")
    print("ok: the manager logged in and recorded %s at 390x844, screenshots in %s"
          % (winner, shots))
finally:
    driver.quit()
    proc.terminate()
    proc.wait()
    shutil.rmtree(work, ignore_errors=True)

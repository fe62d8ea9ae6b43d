#!/usr/bin/python3
"""The web pages in headless Chromium: a player fills in a whole bracket in a
phone-sized window, without script and with it, changes round 1 game 1 from
the check page and keeps every later pick still possible, sends it, goes Back,
reloads and sends again, and makes one .PIX file; every tap target of the form
is measured; every page is photographed at phone and desktop size under
BUILD/screenshots/.

    browser_test.py WEB_DEMO_SERVER TOURNIX SOURCE_DIR BUILD_DIR
"""
import os
import re
import time
import shutil
import subprocess
import sys
import tempfile

import browser_util
from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.support.ui import WebDriverWait

pool_bin, tournix_bin, source, build = sys.argv[1:5]
shots = os.path.join(build, "screenshots")
os.makedirs(shots, exist_ok=True)
work = tempfile.mkdtemp(prefix="tournix-web-")
PHONE, DESKTOP = (390, 844), (1280, 900)


def start(pool):
    """tournix-pool serve on a free port of loopback; its address from its first message."""
    return browser_util.serve(pool_bin, pool)


def import_with_option_f(pool):
    """The manager adds the .PIX files at the console: option F, a key, ESC."""
    sock = "tournix-web-%d" % os.getpid()
    tmux = ["tmux", "-L", sock]
    subprocess.check_call(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c", pool,
                                  tournix_bin])
    try:
        def screen():
            return subprocess.check_output(tmux + ["capture-pane", "-p"], text=True)

        def wait_for(text):
            for _ in range(600):
                if text in screen():
                    return
                time.sleep(0.05)
            raise AssertionError("no %r on the console:\n%s" % (text, screen()))

        wait_for("Choose an option")
        subprocess.check_call(tmux + ["send-keys", "f"])
        wait_for("Hit any key to continue")
        assert "added to picks file" in screen(), screen()
        subprocess.check_call(tmux + ["send-keys", "x"])
        wait_for("Choose an option")
        subprocess.check_call(tmux + ["send-keys", "Escape"])
        for _ in range(100):
            if subprocess.call(tmux + ["has-session"], stderr=subprocess.DEVNULL) != 0:
                break
            time.sleep(0.05)
    finally:
        subprocess.call(tmux + ["kill-server"], stderr=subprocess.DEVNULL)


def browser():
    return browser_util.chromium(work)


def submit(driver, element_id):
    """Clicks a button and waits for the next page."""
    old = driver.find_element(By.TAG_NAME, "html")
    driver.find_element(By.ID, element_id).click()
    def replaced(_):
        try:
            old.is_enabled()
            return False
        except WebDriverException:  # stale, or already gone from the inspector
            return True
    # Generous: the whole suite runs beside it on a loaded machine.
    WebDriverWait(driver, 60).until(replaced)


def shoot(driver, name):
    for label, (w, h) in (("phone", PHONE), ("desktop", DESKTOP)):
        driver.set_window_size(w, h)
        driver.save_screenshot(os.path.join(shots, "%s-%s.png" % (name, label)))
    driver.set_window_size(*PHONE)


# Every tap target of the page: links, buttons, fields and choice rows.
SMALL_TARGETS = """
var small = [];
document.querySelectorAll('a, button, input:not([type=hidden]):not([type=radio]), label.choice')
  .forEach(function (e) {
    var r = e.getBoundingClientRect();
    if (r.width > 0 && r.height < 44) small.push(e.outerHTML.slice(0, 90) + ': ' + r.height);
  });
document.querySelectorAll('input[type=radio]').forEach(function (e) {
  if (!e.closest('label.choice')) small.push(e.outerHTML + ': not inside its row');
});
return small;
"""


def check_tap_targets(driver, what):
    """At phone size, every tap target is at least 44 px high (getBoundingClientRect)."""
    driver.set_window_size(*PHONE)
    small = driver.execute_script(SMALL_TARGETS)
    assert not small, (what, small)


def choose(driver, r, g, k):
    """Taps the row of team k (1 or 2) of game g of round r: the whole row is the button."""
    row = driver.find_element(By.XPATH, "//label[input[@id='p%d_%d-%d']]" % (r, g, k))
    row.click()
    assert driver.find_element(By.ID, "p%d_%d-%d" % (r, g, k)).is_selected(), (r, g, k)


def checked(driver, r, g):
    """The team index checked for game g of round r, or None."""
    for k in (1, 2):
        radio = driver.find_element(By.ID, "p%d_%d-%d" % (r, g, k))
        if radio.is_selected():
            return int(radio.get_attribute("value"))
    return None


def step_text(driver):
    return driver.find_element(By.ID, "step").text


def pix_files(pool):
    return [f for f in os.listdir(pool) if f.upper().endswith(".PIX")]


def expected_pix(player, round1_winners):
    """The bytes of the .PIX file: round 1 as given, then every later game won
    by its first team."""
    lines = [player]
    teams = round1_winners
    while teams:
        lines += [field[t] for t in teams]
        teams = [teams[2 * g] for g in range(len(teams) // 2)]
    return b"".join(line + b"\r\n" for line in lines)


# An open pool: the demo field and entries, no results yet.
open_pool = os.path.join(work, "open")
os.makedirs(open_pool)
for f in ("FIELD.DAT", "WEIGHTS.DAT", "TOURNIX.DAT"):
    shutil.copy(os.path.join(source, "demo", f), open_pool)
field = open(os.path.join(open_pool, "FIELD.DAT"), "rb").read().split(b"\r\n")[:64]

servers = []
driver = browser()
try:
    proc, url = start(open_pool)
    servers.append(proc)

    # Without script: one round a step, round r+1 built from round r.
    driver.set_window_size(*PHONE)
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
    driver.get(url + "enter")
    assert step_text(driver) == "Step 1 of 8", step_text(driver)
    check_tap_targets(driver, "details")
    submit(driver, "continue")  # nothing filled in: errors
    assert re.search(r"/enter/[0-9a-f]{64}\?step=0$", driver.current_url), driver.current_url
    summary = driver.find_element(By.CLASS_NAME, "error-summary").text
    assert "Enter your name" in summary and "Enter the tiebreaker" in summary, summary
    check_tap_targets(driver, "errors")
    shoot(driver, "form-errors")
    driver.find_element(By.ID, "name").send_keys("Zoë <Tester> & Co")
    driver.find_element(By.ID, "tiebreaker").send_keys("141")
    shoot(driver, "form-details")
    submit(driver, "continue")
    for r in range(1, 7):
        h1 = driver.find_element(By.TAG_NAME, "h1").text
        assert h1.startswith("Round %d" % r), (r, h1, driver.current_url, driver.page_source[:400])
        assert step_text(driver) == "Step %d of 8" % (r + 1), (r, step_text(driver))
        assert not driver.find_elements(By.TAG_NAME, "select"), "no dropdowns"
        check_tap_targets(driver, "round %d" % r)
        if r == 1:
            shoot(driver, "form-round1")
        if r == 3:
            # Back is a page of its own, never a form sent again: round 2 as chosen.
            driver.back()
            assert driver.find_element(By.TAG_NAME, "h1").text.startswith("Round 2")
            assert all(checked(driver, 2, g) is not None for g in range(1, 17))
            driver.forward()
            assert driver.find_element(By.TAG_NAME, "h1").text.startswith("Round 3")
        for g in range(1, (64 >> r) + 1):
            # The first team of every game: a choice between exactly two rows.
            radios = driver.find_elements(By.NAME, "p%d_%d" % (r, g))
            assert len(radios) == 2, (r, g, len(radios))
            choose(driver, r, g, 1)
        submit(driver, "continue")
    assert step_text(driver) == "Step 8 of 8", step_text(driver)
    check_tap_targets(driver, "check")
    shoot(driver, "form-check")

    # Round 1 game 1 changed from the check page: the other 57 later picks
    # stay; only the old winner's five are asked again, one round each.
    submit(driver, "goto1")
    assert step_text(driver) == "Step 2 of 8"
    assert [checked(driver, 1, g) for g in range(1, 33)] == list(range(0, 64, 2))
    choose(driver, 1, 1, 2)
    submit(driver, "continue")
    for r in range(2, 7):
        assert driver.find_element(By.TAG_NAME, "h1").text.startswith("Round %d" % r)
        assert checked(driver, r, 1) is None, r
        for g in range(2, (64 >> r) + 1):
            assert checked(driver, r, g) is not None, ("kept", r, g)
        if r == 2:
            shoot(driver, "form-round2-kept")
        choose(driver, r, 1, 1)
        submit(driver, "continue")
    assert driver.find_element(By.TAG_NAME, "h1").text == "Check your bracket"
    submit(driver, "send")
    assert "Your bracket is in" in driver.page_source
    receipt = driver.find_element(By.TAG_NAME, "main").text
    assert "waiting for the pool manager to add it" in receipt, receipt
    assert ".PIX" not in receipt, receipt
    link = driver.find_element(By.ID, "private-link").text
    assert re.fullmatch(re.escape(url) + "mine/[0-9a-f]{64}", link), link
    assert driver.current_url == link
    check_tap_targets(driver, "receipt")
    shoot(driver, "receipt")
    assert len(pix_files(open_pool)) == 1
    first = pix_files(open_pool)[0]
    data = open(os.path.join(open_pool, first), "rb").read()
    assert data == expected_pix(b"Zo\xc3\xab <Tester> & Co [141]", [1] + list(range(2, 64, 2))), data[:300]
    # Back after the receipt, and a reload: the form says it was sent, and
    # nothing is sent again. (Back may show the check page as the browser kept
    # it; its Send then leads to the same receipt.)
    driver.back()
    if driver.find_element(By.TAG_NAME, "h1").text == "Check your bracket":
        submit(driver, "send")
        assert driver.current_url == link, driver.current_url
        assert pix_files(open_pool) == [first]
        driver.back()
    driver.refresh()
    assert driver.find_element(By.TAG_NAME, "h1").text == "Bracket sent"
    check_tap_targets(driver, "sent")
    shoot(driver, "form-back-after-send")
    driver.find_element(By.ID, "receipt").click()
    assert driver.current_url == link
    assert pix_files(open_pool) == [first]

    # With script: the round 1 page takes the whole bracket, each later game
    # filled with the winners chosen before it.
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
    driver.get(url + "enter")
    assert step_text(driver) == "Step 1 of 3", step_text(driver)
    driver.find_element(By.ID, "name").send_keys("Script Player")
    driver.find_element(By.ID, "tiebreaker").send_keys("150")
    submit(driver, "continue")
    assert step_text(driver) == "Step 2 of 3", step_text(driver)
    later = driver.find_element(By.XPATH, "//label[input[@id='p2_1-1']]")
    assert later.text == "Winner of Region 1: 1 v 16", later.text
    assert not driver.find_element(By.ID, "p2_1-1").is_enabled()
    for r in range(1, 7):
        for g in range(1, (64 >> r) + 1):
            choose(driver, r, g, 1)
    assert "Winner of" not in driver.find_element(By.ID, "bracket-form").text
    check_tap_targets(driver, "the whole bracket on one page")
    shoot(driver, "form-script")
    submit(driver, "continue")
    assert driver.find_element(By.TAG_NAME, "h1").text == "Check your bracket"
    assert step_text(driver) == "Step 3 of 3", step_text(driver)
    shoot(driver, "form-script-check")
    # The same check page in a second tab: a second Send there finds the
    # receipt of the first and makes no second file.
    check_page = driver.current_url
    first_tab = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.get(check_page)
    second_tab = driver.current_window_handle
    driver.switch_to.window(first_tab)
    submit(driver, "send")
    assert "Your bracket is in" in driver.page_source
    receipt_url = driver.current_url
    assert len(pix_files(open_pool)) == 2
    driver.switch_to.window(second_tab)
    submit(driver, "send")
    assert driver.current_url == receipt_url, (driver.current_url, receipt_url)
    driver.close()
    driver.switch_to.window(first_tab)
    driver.back()
    driver.refresh()  # whatever Back showed, a reload asks the server
    assert driver.find_element(By.TAG_NAME, "h1").text == "Bracket sent"
    assert len(pix_files(open_pool)) == 2
    second = [f for f in pix_files(open_pool) if f != first][0]
    data = open(os.path.join(open_pool, second), "rb").read()
    assert data == expected_pix(b"Script Player [150]", list(range(0, 64, 2))), data[:300]

    # Both brackets wait on the standings until the manager adds them.
    for _ in range(100):
        driver.get(url)
        if "2 brackets were sent and wait" in driver.page_source:
            break
        time.sleep(0.2)
    waiting = driver.find_element(By.TAG_NAME, "main").text
    assert "Script Player [150]" in waiting and "Zoë <Tester> & Co [141]" in waiting, waiting
    shoot(driver, "standings-waiting")

    # The manager imports both with option F; the standings page follows.
    import_with_option_f(open_pool)
    assert not pix_files(open_pool)
    for _ in range(100):
        driver.get(url)
        if "Script Player" in driver.page_source:
            break
        time.sleep(0.2)
    page = driver.page_source
    assert "Script Player" in page and "Zoë &lt;Tester&gt; &amp; Co" in page, page[:2000]
    assert "<Tester>" not in page
    shoot(driver, "standings-after-import")

    # The demo pool after two rounds: every page, and the closed form.
    proc, url = start(os.path.join(source, "demo"))
    servers.append(proc)
    # The outlook is computed in the background once the server has read
    # the pool: the pages show it as soon as it is done.
    for _ in range(300):
        driver.get(url + "outlook.html")
        if "being computed" not in driver.page_source:
            break
        time.sleep(0.1)
    assert "Each entry" in driver.page_source, driver.page_source[:1500]
    for name, path in (("standings", ""), ("results", "results.html"), ("entries", "entries.html"),
                       ("entry", "entry-1.html"), ("outlook", "outlook.html"), ("closed", "enter")):
        driver.get(url + path)
        assert driver.find_elements(By.TAG_NAME, "h1"), name
        shoot(driver, name)
    assert "Entries are closed" in driver.page_source
    print("screenshots in", shots)
finally:
    driver.quit()
    for p in servers:
        p.terminate()
        assert p.wait(10) == 0, "the server ends cleanly on SIGTERM"
    shutil.rmtree(work, ignore_errors=True)

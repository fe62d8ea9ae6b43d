#!/usr/bin/python3
"""The web pages in headless Chromium: a player fills in a whole bracket in a
phone-sized window and sends it; the .PIX file is checked; every page is
photographed at phone and desktop size under BUILD/screenshots/.

    browser_test.py WEB_DEMO_SERVER TOURNIX SOURCE_DIR BUILD_DIR
"""
import os
import re
import time
import shutil
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.support.ui import Select, WebDriverWait

pool_bin, tournix_bin, source, build = sys.argv[1:5]
shots = os.path.join(build, "screenshots")
os.makedirs(shots, exist_ok=True)
work = tempfile.mkdtemp(prefix="tournix-web-")
PHONE, DESKTOP = (390, 844), (1280, 900)


def start(pool):
    """tournix-pool serve on a free port of loopback; its address from its first message."""
    proc = subprocess.Popen([pool_bin, "--dir", pool, "serve", "--listen", "127.0.0.1:0"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    line = proc.stderr.readline()
    match = re.search(r"serving the pool on (http://127\.0\.0\.1:[0-9]+/)", line)
    assert match, line
    return proc, match.group(1)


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
    opts = webdriver.ChromeOptions()
    opts.binary_location = "/usr/bin/chromium"
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + tempfile.mkdtemp(dir=work)]:
        opts.add_argument(flag)
    if os.geteuid() == 0:
        opts.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)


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
    submit(driver, "continue")  # nothing filled in: errors
    summary = driver.find_element(By.CLASS_NAME, "error-summary").text
    assert "Enter your name" in summary and "Enter the tiebreaker" in summary, summary
    shoot(driver, "form-errors")
    driver.set_window_size(*PHONE)
    driver.find_element(By.ID, "name").send_keys("Zoë <Tester> & Co")
    driver.find_element(By.ID, "tiebreaker").send_keys("141")
    shoot(driver, "form-details")
    driver.set_window_size(*PHONE)
    submit(driver, "continue")
    for r in range(1, 7):
        h1 = driver.find_element(By.TAG_NAME, "h1").text
        assert h1.startswith("Round %d" % r), (r, h1, driver.current_url, driver.page_source[:400])
        if r == 1:
            shoot(driver, "form-round1")
            driver.set_window_size(*PHONE)
        for g in range(1, (64 >> r) + 1):
            # The second team of every game: a choice between exactly two.
            radios = driver.find_elements(By.NAME, "p%d_%d" % (r, g))
            assert len(radios) == 2, (r, g, len(radios))
            driver.find_element(By.ID, "p%d_%d-2" % (r, g)).click()
        submit(driver, "continue")
    shoot(driver, "form-check")
    driver.set_window_size(*PHONE)
    submit(driver, "send")
    assert "Your bracket is in" in driver.page_source
    shoot(driver, "receipt")
    pix = [f for f in os.listdir(open_pool) if f.upper().endswith(".PIX")]
    assert len(pix) == 1, pix
    expected = [b"Zo\xc3\xab <Tester> & Co [141]"]
    teams = list(range(64))
    for r in range(1, 7):
        teams = [teams[2 * g + 1] for g in range(len(teams) // 2)]
        expected += [field[t] for t in teams]
    data = open(os.path.join(open_pool, pix[0]), "rb").read()
    assert data == b"".join(line + b"\r\n" for line in expected), data[:200]

    # With script: round 1 on its page fills the later rounds' choices.
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
    driver.get(url + "enter")
    driver.find_element(By.ID, "name").send_keys("Script Player")
    driver.find_element(By.ID, "tiebreaker").send_keys("150")
    submit(driver, "continue")
    for g in range(1, 33):
        driver.find_element(By.ID, "p1_%d-1" % g).click()
    for r in range(2, 7):
        for g in range(1, (64 >> r) + 1):
            sel = Select(driver.find_element(By.ID, "p%d_%d" % (r, g)))
            assert len(sel.options) == 3, (r, g, [o.text for o in sel.options])
            sel.select_by_index(1)
    shoot(driver, "form-script")
    submit(driver, "continue")
    assert driver.find_element(By.TAG_NAME, "h1").text == "Check your bracket"
    submit(driver, "send")
    assert "Your bracket is in" in driver.page_source
    assert len([f for f in os.listdir(open_pool) if f.upper().endswith(".PIX")]) == 2

    # The manager imports both with option F; the standings page follows.
    import_with_option_f(open_pool)
    assert not [f for f in os.listdir(open_pool) if f.upper().endswith(".PIX")]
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

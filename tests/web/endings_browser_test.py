#!/usr/bin/python3
"""Every way the last games can go, on the site in headless Chromium at phone
size (390x844): the demo pool after round 4 of 2023 (3 games left, 8
outcomes) and a prizes file. The standings link the endings page and show
each entry's chance of a prize and expected winnings; the endings page lists
every outcome grouped by champion, its payouts adding up to the prizes, and
nothing on it is wider than the phone; an entry's page says what it needs.
Screenshots under BUILD/screenshots/endings-*.png.

    endings_browser_test.py TOURNIX_POOL SOURCE_DIR BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import browser_util
from selenium import webdriver
from selenium.webdriver.common.by import By

pool_bin, source, build = sys.argv[1:4]
shots = os.path.join(build, "screenshots")
os.makedirs(shots, exist_ok=True)
work = tempfile.mkdtemp(prefix="tournix-endings-")
PHONE = (390, 844)


def make_pool():
    pool = os.path.join(work, "r4")
    os.makedirs(pool)
    for f in ["FIELD.DAT", "WEIGHTS.DAT", "TOURNIX.DAT", "SYNONYMS.DAT"]:
        shutil.copy(os.path.join(source, "demo", f), pool)
    for r in range(1, 5):
        shutil.copy(os.path.join(source, "tests", "data", "2023", "ROUND%d.DAT" % r), pool)
    # 12 entries at 10.00: 60.00, 36.00 and 24.00.
    subprocess.run([pool_bin, "--quiet", "--dir", pool, "prizes", "set", "--fee", "10",
                    "--percent", "50,30,20", "--yes"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return pool


def start(pool):
    return browser_util.serve(pool_bin, pool)


def browser():
    return browser_util.chromium(work)


def overflow(driver):
    """The document wider than the screen, or a table wider than its box."""
    return driver.execute_script("""
        var out = [], d = document.documentElement;
        if (d.scrollWidth > d.clientWidth) out.push('document ' + d.scrollWidth + '>' + d.clientWidth);
        document.querySelectorAll('table').forEach(function (t, i) {
          var box = t.parentElement;
          if (t.getBoundingClientRect().right > d.clientWidth + 1)
            out.push('table ' + i + ' ends at ' + t.getBoundingClientRect().right);
        });
        return out;""")


def cents(text):
    whole, _, part = text.strip().partition(".")
    return int(whole) * 100 + int(part or 0)


proc = None
driver = browser()
try:
    proc, base = start(make_pool())
    driver.set_window_size(*PHONE)
    for _ in range(600):
        driver.get(base)
        if "being computed" not in driver.page_source:
            break
        time.sleep(0.1)
    headings = [th.text for th in driver.find_elements(By.CSS_SELECTOR, "table.standings thead th")
                if th.is_displayed()]
    for heading in ["Rank", "Player", "Chance of first", "Chance of a prize", "Expected"]:
        assert any(h.startswith(heading) for h in headings), headings
    main = driver.find_element(By.TAG_NAME, "main").text
    assert "model" in main.lower(), main
    driver.save_screenshot(os.path.join(shots, "endings-standings-phone.png"))
    assert not overflow(driver), overflow(driver)

    driver.find_element(By.PARTIAL_LINK_TEXT, "Every way the last 3 games can go").click()
    assert driver.current_url.endswith("/endings.html"), driver.current_url
    outcomes = driver.find_elements(By.CSS_SELECTOR, "section.ending")
    assert len(outcomes) == 8, len(outcomes)
    for section in outcomes:
        wins = [cents(td.text) for td in section.find_elements(By.CSS_SELECTOR, "td.num:last-child")]
        assert sum(wins) == 12000, (section.text, wins)
    assert driver.find_elements(By.CSS_SELECTOR, "ul.champions li"), "no champions"
    driver.save_screenshot(os.path.join(shots, "endings-page-phone.png"))
    assert not overflow(driver), overflow(driver)
    # An outcome's entry links to its bracket, which says what it needs.
    outcomes[0].find_element(By.CSS_SELECTOR, "tbody th a").click()
    assert "What it needs" in driver.find_element(By.TAG_NAME, "main").text
    driver.save_screenshot(os.path.join(shots, "endings-entry-phone.png"))
    print("ok: the endings page and the standings' prize columns at %dx%d, screenshots in %s"
          % (PHONE + (shots,)))
finally:
    driver.quit()
    if proc and proc.poll() is None:
        proc.terminate()
        proc.wait(timeout=10)
    shutil.rmtree(work, ignore_errors=True)

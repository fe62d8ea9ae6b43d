#!/usr/bin/python3
"""The pool's pages in headless Chromium at phone size (390x844) and desktop
size (1280x900), on the demo pool after round 2 and after the final: on a
phone the standings' columns that matter (rank, player, score, can win,
chance) fit without sideways scrolling and no page scrolls sideways as a
whole; after the final the winner is named and nothing is "unknown". Every
page is photographed under BUILD/screenshots/pages-*.png.

    pages_browser_test.py TOURNIX_POOL SOURCE_DIR BUILD_DIR
"""
import os
import re
import shutil
import sys
import tempfile
import time

import browser_util
from selenium import webdriver
from selenium.webdriver.common.by import By

pool_bin, source, build = sys.argv[1:4]
shots = os.path.join(build, "screenshots")
os.makedirs(shots, exist_ok=True)
work = tempfile.mkdtemp(prefix="tournix-pages-")
PHONE, DESKTOP = (390, 844), (1280, 900)
PAGES = ["index.html", "by-score.html", "results.html", "entries.html", "outlook.html",
         "entry-1.html"]
KEPT = ["Rank", "Player", "Score", "Can win", "Chance of first"]


def make_pool(name, rounds):
    pool = os.path.join(work, name)
    os.makedirs(pool)
    for f in ["FIELD.DAT", "WEIGHTS.DAT", "TOURNIX.DAT", "SYNONYMS.DAT"]:
        shutil.copy(os.path.join(source, "demo", f), pool)
    for r in range(1, rounds + 1):
        shutil.copy(os.path.join(source, "tests", "data", "2023", "ROUND%d.DAT" % r), pool)
    return pool


def start(pool):
    return browser_util.serve(pool_bin, pool)


def browser():
    return browser_util.chromium(work)


def overflow(driver):
    """Elements wider than their box: the document, and every table's scroll box."""
    return driver.execute_script("""
        var out = [], d = document.documentElement;
        if (d.scrollWidth > d.clientWidth) out.push('document ' + d.scrollWidth + '>' + d.clientWidth);
        document.querySelectorAll('.scroll').forEach(function (s, i) {
          if (s.scrollWidth > s.clientWidth) out.push('table ' + i + ' ' + s.scrollWidth + '>' + s.clientWidth);
        });
        return out;""")


def shown_headings(driver):
    return [th.text for th in driver.find_elements(By.CSS_SELECTOR, "table.standings thead th")
            if th.is_displayed()]


def check_pool(driver, base, name):
    # The outlook runs behind the pages: wait until it is there.
    for _ in range(600):
        driver.get(base + "outlook.html")
        if "being computed" not in driver.page_source:
            break
        time.sleep(0.1)
    for page in PAGES:
        for label, size in (("phone", PHONE), ("desktop", DESKTOP)):
            driver.set_window_size(*size)
            driver.get(base + page)
            text = driver.find_element(By.TAG_NAME, "main").text
            assert "unknown" not in text, (name, page, label, text)
            if page in ("index.html", "by-score.html"):
                shown = shown_headings(driver)
                for heading in KEPT:
                    assert heading in shown, (name, page, label, shown)
                if label == "phone":
                    assert "Max possible" not in shown, (name, page, shown)
                    assert "R1" not in shown, (name, page, shown)
                else:
                    assert "Max possible" in shown and "R6" in shown, (name, page, shown)
            if page == "entry-1.html":
                # A phone gets one region at a time and the final four, a desktop the whole.
                wide = driver.find_element(By.CSS_SELECTOR, ".bracket-wide").is_displayed()
                parts = [e.is_displayed() for e in
                         driver.find_elements(By.CSS_SELECTOR, ".bracket-phone svg")]
                assert len(parts) == 5, (name, label, parts)
                assert wide == (label == "desktop"), (name, label)
                assert all(parts) == (label == "phone") and any(parts) == all(parts), (name, label)
                if label == "desktop":
                    # The two-sided bracket fits a 1280 px desktop: its box never scrolls sideways.
                    box = driver.execute_script(
                        "var b = document.querySelector('.bracket-wide');"
                        "return [b.scrollWidth, b.clientWidth];")
                    assert box[0] <= box[1], (name, "bracket box", box)
            # The bracket picture scrolls in a box of its own; nothing else is wider.
            if label == "phone" and page != "entry-1.html":
                assert not overflow(driver), (name, page, overflow(driver))
            driver.save_screenshot(os.path.join(shots, "pages-%s-%s-%s.png" %
                                                (name, page.replace(".html", ""), label)))


procs = []
driver = browser()
try:
    r2 = make_pool("r2", 2)
    r6 = make_pool("r6", 6)
    for name, pool in (("r2", r2), ("r6", r6)):
        proc, base = start(pool)
        procs.append(proc)
        check_pool(driver, base, name)
        driver.get(base)
        main = driver.find_element(By.TAG_NAME, "main").text
        assert "highest max possible first" in main, main
        assert "Outlook as of round %s" % name[1] in main, main
        if name == "r6":
            assert "The winner: Morgan Baker [144]." in main, main
        else:
            assert "winner" not in main.lower(), main
        # The other order by its link, no script needed.
        driver.find_element(By.LINK_TEXT, "points").click()
        assert driver.current_url.endswith("/by-score.html"), driver.current_url
        assert "highest score first" in driver.find_element(By.TAG_NAME, "main").text
        proc.terminate()
        proc.wait(timeout=10)
    print("ok: pages at %dx%d and %dx%d, screenshots in %s" % (PHONE + DESKTOP + (shots,)))
finally:
    driver.quit()
    for p in procs:
        if p.poll() is None:
            p.terminate()
            p.wait(timeout=10)
    shutil.rmtree(work, ignore_errors=True)

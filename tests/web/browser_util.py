"""What every browser test of the site starts with: the server on a free
port of loopback, and headless Chromium from Debian's packages."""
import os
import re
import subprocess
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def serve(pool_bin, pool, *options):
    """tournix-pool serve on a free port of loopback; the process and its
    address, from its first message."""
    proc = subprocess.Popen([pool_bin, "--dir", pool, "serve", "--listen", "127.0.0.1:0",
                             *options],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    line = proc.stderr.readline()
    match = re.search(r"serving the pool on (http://127\.0\.0\.1:[0-9]+/)", line)
    assert match, line
    return proc, match.group(1)


def chromium(work):
    """Headless Chromium with a profile of its own under `work`."""
    opts = webdriver.ChromeOptions()
    opts.binary_location = "/usr/bin/chromium"
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + tempfile.mkdtemp(dir=work)]:
        opts.add_argument(flag)
    if os.geteuid() == 0:
        opts.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)

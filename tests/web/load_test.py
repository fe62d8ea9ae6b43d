#!/usr/bin/python3
"""tournix-pool serve under hostile clients, all on loopback: 1,000 clients
from 127.0.0.2 sending a byte every 2 s, 100 idle ones (127.0.1.1-4), and one
connection (127.0.0.4) sending 300 MiB of headers as fast as the server takes
them. Meanwhile a player at 127.0.0.3 asks for "/" 20 times: every answer
must come in under 0.5 s; the flood must be answered 431 and cut off near
16 KiB; the server's peak memory (VmHWM) must stay under 100 MB; SIGTERM
must end it within 2 s while the slow clients are still connected.

Every hostile client that the server closes opens again on its next tick, so
the pressure lasts the whole test. The file-descriptor limit of this process
(and so of the server it starts) is raised to 8192 for the 1,100 sockets.

    load_test.py TOURNIX_POOL SOURCE_DIR
"""
import functools
import os
import re
import resource
import selectors
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

pool_bin, source = sys.argv[1:3]
print = functools.partial(print, flush=True)
SLOW, IDLE = 1000, 100
SLOW_FROM, PLAYER_FROM, FLOOD_FROM = "127.0.0.2", "127.0.0.3", "127.0.0.4"
IDLE_FROM = ["127.0.1.%d" % i for i in range(1, 5)]
FLOOD_BYTES = 300 * 1024 * 1024
PLAYER_REQUESTS, PLAYER_GAP, PLAYER_LIMIT = 20, 1.0, 0.5
MEMORY_LIMIT_KB = 100 * 1000
STOP_LIMIT = 2.0

soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
want = 8192
if hard != resource.RLIM_INFINITY and hard < want:
    try:
        resource.setrlimit(resource.RLIMIT_NOFILE, (want, want))
    except (ValueError, OSError):
        want = hard
else:
    resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))

work = tempfile.mkdtemp(prefix="tournix-load-")
pool = os.path.join(work, "pool")
shutil.copytree(os.path.join(source, "demo"), pool)
server = subprocess.Popen([pool_bin, "--dir", pool, "serve", "--listen", "127.0.0.1:0",
                           "--threads", "2"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
line = server.stderr.readline()
match = re.search(r"serving the pool on http://127\.0\.0\.1:([0-9]+)/", line)
assert match, line
port = int(match.group(1))
# The server's later messages (refused guesses, warnings) are drained, not judged.
threading.Thread(target=lambda: server.stderr.read(), daemon=True).start()
failures = []
stop = threading.Event()


def open_from(addr):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setblocking(False)
    s.bind((addr, 0))
    try:
        s.connect(("127.0.0.1", port))
    except BlockingIOError:
        pass
    return s


def hostile():
    """The slow and the idle clients, one selector; each closed one opens again."""
    sel = selectors.DefaultSelector()
    request = b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + b"a" * 4000
    clients = []  # [socket or None, address, slow?, bytes sent]
    for i in range(SLOW):
        clients.append([None, SLOW_FROM, True, 0])
    for i in range(IDLE):
        clients.append([None, IDLE_FROM[i % len(IDLE_FROM)], False, 0])

    def reopen(c):
        if c[0] is not None:
            try:
                sel.unregister(c[0])
            except (KeyError, ValueError):
                pass
            c[0].close()
        try:
            c[0] = open_from(c[1])
            sel.register(c[0], selectors.EVENT_READ, c)
        except OSError:
            c[0] = None
        c[3] = 0

    for c in clients:
        reopen(c)
    next_tick = time.monotonic() + 2
    while not stop.is_set():
        for key, _ in sel.select(timeout=0.2):
            c = key.data
            try:
                data = c[0].recv(65536)
            except OSError:
                data = b""
            if not data:
                reopen(c)
        if time.monotonic() >= next_tick:
            next_tick += 2
            for c in clients:
                if c[0] is None:
                    reopen(c)
                elif c[2]:
                    try:
                        c[0].send(request[c[3] % len(request):][:1])
                        c[3] += 1
                    except BlockingIOError:
                        pass
                    except OSError:
                        reopen(c)
    for c in clients:
        if c[0] is not None:
            c[0].close()


flood_result = {}


def flood():
    """Headers without end, as fast as the server reads them."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    # What the kernel buffers on either side is counted as sent: a small send
    # buffer keeps that count close to what the server read.
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 64 * 1024)
    s.bind((FLOOD_FROM, 0))
    s.connect(("127.0.0.1", port))
    s.settimeout(15)
    line = b"X-Pad: " + b"p" * 1000 + b"\r\n"
    chunk = b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + line * 64
    sent = 0
    answer = b""
    start = time.monotonic()
    try:
        while sent < FLOOD_BYTES and not stop.is_set():
            sent += s.send(chunk if sent == 0 else line * 64)
    except (BrokenPipeError, ConnectionResetError, socket.timeout):
        pass
    try:
        s.settimeout(5)
        while True:
            data = s.recv(65536)
            if not data:
                break
            answer += data
    except OSError:
        pass
    s.close()
    flood_result.update(sent=sent, answer=answer, seconds=time.monotonic() - start)


def player_get():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((PLAYER_FROM, 0))
    s.settimeout(5)
    start = time.monotonic()
    try:
        s.connect(("127.0.0.1", port))
        s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n" % port)
        answer = b""
        while True:
            data = s.recv(65536)
            if not data:
                break
            answer += data
    except OSError as e:
        answer = ("error: %s" % e).encode()
    finally:
        s.close()
    return time.monotonic() - start, answer


def peak_kb():
    with open("/proc/%d/status" % server.pid) as f:
        for row in f:
            if row.startswith("VmHWM:"):
                return int(row.split()[1])
    return -1


try:
    ok_seconds, ok_answer = player_get()
    assert ok_answer.startswith(b"HTTP/1.1 200"), ok_answer[:200]
    threads = [threading.Thread(target=hostile), threading.Thread(target=flood)]
    for t in threads:
        t.start()
    time.sleep(3)  # every hostile client is connected and sending
    times = []
    budget = time.monotonic() + 45  # a server that fails is not waited for
    for i in range(PLAYER_REQUESTS):
        if time.monotonic() > budget:
            failures.append("only %d of %d GET / done in 45 s" % (i, PLAYER_REQUESTS))
            break
        seconds, answer = player_get()
        times.append(seconds)
        if not answer.startswith(b"HTTP/1.1 200"):
            failures.append("GET / %d answered %r" % (i + 1, answer[:80]))
        time.sleep(PLAYER_GAP)
    peak = peak_kb()
    times = times or [float("inf")]
    print("GET / under load: slowest %.3f s, median %.3f s over %d"
          % (max(times), sorted(times)[len(times) // 2], len(times)))
    slow = [t for t in times if t >= PLAYER_LIMIT]
    if slow:
        failures.append("%d of %d GET / took 0.5 s or more (slowest %.2f s)"
                        % (len(slow), len(times), max(times)))
    print("server peak memory (VmHWM): %d kB" % peak)
    if peak >= MEMORY_LIMIT_KB:
        failures.append("peak memory %d kB, over 100 MB" % peak)
    threads[1].join(timeout=20)
    answer = flood_result.get("answer", b"")
    print("header flood: %d bytes sent in %.1f s, answer %r"
          % (flood_result.get("sent", -1), flood_result.get("seconds", -1), answer[:40]))
    if not answer.startswith(b"HTTP/1.1 431"):
        failures.append("the header flood was answered %r, not 431" % answer[:40])
    # The server closes at about 16 KiB; the rest is what the kernels buffered.
    if flood_result.get("sent", FLOOD_BYTES) >= 16 * 1024 * 1024:
        failures.append("the server took %d bytes of headers before closing"
                        % flood_result["sent"])
    # SIGTERM while the slow clients are still there.
    start = time.monotonic()
    server.send_signal(signal.SIGTERM)
    try:
        server.wait(timeout=10)
        took = time.monotonic() - start
    except subprocess.TimeoutExpired:
        took = float("inf")
    print("SIGTERM to exit: %.2f s" % took)
    if took > STOP_LIMIT:
        failures.append("SIGTERM took %.1f s to end the server" % took)
finally:
    stop.set()
    if server.poll() is None:
        server.kill()
        server.wait()
    shutil.rmtree(work, ignore_errors=True)

for f in failures:
    print("FAIL:", f)
print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
sys.exit(1 if failures else 0)

#!/usr/bin/env python3
"""Client side of scripts/bench_service.sh: fills a store, times registrations, and plays the
slow and the crowding clients. Talks to 127.0.0.1 only. Each sub-command prints one line of
results (key=value pairs) for the shell script to collect."""
import hashlib
import http.client
import os
import select
import socket
import sqlite3
import statistics
import sys
import time
import urllib.parse


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def machine(n):
    return md5("bench machine %d" % n)


class Service:
    def __init__(self, port):
        self.port = port
        self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)

    def request(self, method, path, fields=None, body=None, headers=None):
        headers = dict(headers or {})
        if fields is not None:
            body = urllib.parse.urlencode(fields)
            headers["Content-Type"] = "application/x-www-form-urlencoded"
        for attempt in range(2):
            try:
                self.conn.request(method, path, body=body, headers=headers)
                res = self.conn.getresponse()
                return res.status, res.read()
            except (http.client.HTTPException, ConnectionError):
                self.conn.close()
                self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        raise RuntimeError("no answer from the service")


def salts(path):
    """Reads the defaults the service was built with from the client's shared secrets."""
    names = {}
    with open(path) as f:
        for line in f:
            for key in ("kCreationSalt", "kJoinSalt", "kPermitSalt", "kRegisterSalt",
                        "kEditorRoleSalt"):
                if key + " =" in line:
                    names[key] = line.split('"')[1]
    return names


def forum_setup(args):
    """forum-setup PORT SECRETS_H FORUM_ID CODE1 CODE2 CODE3: creates a forum whose three
    members are editors."""
    port, secrets, forum, codes = int(args[0]), salts(args[1]), args[2], args[3:6]
    svc = Service(port)
    phash = md5("bench passphrase " + forum)
    status, body = svc.request("POST", "/createNewForum.php", {
        "e": "", "upi": "", "d": "{\\rtf1 bench}", "fid": forum, "k": codes[0], "mf": "100",
        "mc": "0", "phash": phash, "uhash": machine(1), "n": "1"})
    assert body.decode() == md5("1" + secrets["kCreationSalt"]), body
    cred = md5(phash + secrets["kEditorRoleSalt"])
    for i, code in ((2, codes[1]), (3, codes[2])):
        status, body = svc.request("POST", "/joinForum.php", {
            "e": "", "fid": forum, "k": code, "cred": cred, "uhash": machine(i), "n": "1"})
        assert body.decode() == md5("1" + secrets["kJoinSalt"]), body
    print("forum=%s phash=%s uhash=%s" % (forum, phash, machine(1)))


def fill_posts(args):
    """fill-posts DB FORUM_ID COUNT: appends COUNT posts straight into the store (the service
    is stopped meanwhile), shaped like real ones: sealed title and tags, a raw CID."""
    db, forum, count = args[0], args[1], int(args[2])
    con = sqlite3.connect(db)
    rows = []
    for i in range(count):
        digest = hashlib.sha256(("%s post %d" % (forum, i)).encode()).hexdigest()
        rows.append((forum, "Member%d" % (1 + i % 3), "!~!~!" + digest[:60],
                     "!~!~!" + (digest * 2)[:100], "bafkrei" + digest[:52], 1700000000 + i))
    con.executemany("INSERT INTO posts(forum_id, author, tags, title, cid, posted_at) "
                    "VALUES (?,?,?,?,?,?)", rows)
    con.commit()
    print("posts=%d" % count)


def register(args):
    """register PORT SECRETS_H FORUM_ID PHASH N: registers N posts one after another and
    prints the median and the spread of the registration request alone."""
    port, secrets, forum, phash, n = int(args[0]), salts(args[1]), args[2], args[3], int(args[4])
    svc = Service(port)
    u = machine(1)
    svc.request("POST", "/getcompiledIndex.php", {"u": u, "ph": phash, "fid": forum, "now": "x"})
    times, firsts, sizes = [], [], []
    for i in range(n):
        t = str(int(time.time() * 1000) + i)
        status, body = svc.request("POST", "/getPiPermit.php", {
            "u": u, "fid": forum, "n": t, "m": md5(u + forum + t + secrets["kPermitSalt"]),
            "ph": phash})
        assert body.startswith(b"infura"), body
        boundary = "benchboundary"
        content = os.urandom(2000)
        upload = (("--%s\r\nContent-Disposition: form-data; name=\"file\"; filename=\"p\"\r\n"
                   "Content-Type: application/octet-stream\r\n\r\n" % boundary).encode()
                  + content + ("\r\n--%s--\r\n" % boundary).encode())
        kubo = Service(int(args[5]))
        status, pinned = kubo.request("POST", "/api/v0/add?quiet", body=upload, headers={
            "Content-Type": "multipart/form-data; boundary=" + boundary})
        fields = {"u": u, "fid": forum, "pnt": pinned.decode(), "title": "!~!~!title%d" % i,
                  "n": t, "tags": "!~!~!tags", "now": "x",
                  "m": md5(u + forum + t + secrets["kRegisterSalt"])}
        # Time to the answer's head (the service's work) and to its last byte (plus the copy
        # of the whole index to this client).
        start = time.perf_counter()
        svc.conn.request("POST", "/setOnePostIndex.php", body=urllib.parse.urlencode(fields),
                         headers={"Content-Type": "application/x-www-form-urlencoded"})
        res = svc.conn.getresponse()
        firsts.append(time.perf_counter() - start)
        body = res.read()
        times.append(time.perf_counter() - start)
        assert res.status == 200 and body, (res.status, body[:100])
        sizes.append(len(body))
    # Fetching the same index alone shows what copying the answer costs by itself.
    fetch_times, fetch_firsts = [], []
    for i in range(n):
        start = time.perf_counter()
        svc.conn.request("POST", "/getcompiledIndex.php",
                         body=urllib.parse.urlencode({"u": u, "ph": phash, "fid": forum, "now": "x"}),
                         headers={"Content-Type": "application/x-www-form-urlencoded"})
        res = svc.conn.getresponse()
        fetch_firsts.append(time.perf_counter() - start)
        res.read()
        fetch_times.append(time.perf_counter() - start)
    print("median_ms=%.3f median_head_ms=%.3f min_ms=%.3f max_ms=%.3f answer_bytes=%d "
          "fetch_median_ms=%.3f fetch_head_ms=%.3f" % (
              statistics.median(times) * 1000, statistics.median(firsts) * 1000,
              min(times) * 1000, max(times) * 1000, sizes[-1],
              statistics.median(fetch_times) * 1000, statistics.median(fetch_firsts) * 1000))


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p))]


def probe_latency(port, seconds, path="/minfee.txt"):
    """A member's requests, one new connection each, every 10 ms."""
    latencies, failures = [], 0
    end = time.time() + seconds
    while time.time() < end:
        start = time.perf_counter()
        try:
            s = socket.create_connection(("127.0.0.1", port), timeout=5)
            s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"
                       % path).encode())
            data = b""
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
            s.close()
            if not data.startswith(b"HTTP/1.1 200"):
                failures += 1
            latencies.append(time.perf_counter() - start)
        except OSError:
            failures += 1
        time.sleep(0.01)
    return latencies, failures


def trickle(args):
    """trickle PORT SECONDS: 200 connections each send one header byte per second (a closed
    one is opened again), while a member's requests are timed."""
    port, seconds = int(args[0]), float(args[1])
    base, base_failures = probe_latency(port, 3)
    pid = os.fork()
    if pid == 0:
        socks = []
        end = time.time() + seconds + 2
        while time.time() < end:
            socks = [s for s in socks if s is not None]
            while len(socks) < 200:
                try:
                    socks.append(socket.create_connection(("127.0.0.1", port), timeout=5))
                except OSError:
                    break
            for i, s in enumerate(socks):
                try:
                    s.send(b"X")
                except OSError:
                    s.close()
                    socks[i] = None
            time.sleep(1)
        os._exit(0)
    time.sleep(2)  # the tricklers are all in place
    lat, failures = probe_latency(port, seconds)
    os.waitpid(pid, 0)
    print("baseline_p99_ms=%.1f p50_ms=%.1f p99_ms=%.1f max_ms=%.1f requests=%d failures=%d" % (
        percentile(base, 0.99) * 1000, percentile(lat, 0.5) * 1000, percentile(lat, 0.99) * 1000,
        max(lat) * 1000, len(lat), failures + base_failures))


def connect_storm(args):
    """connect-storm PORT COUNT: COUNT connections opened at once; each sends a request once
    connected. Reports refusals and the slowest connect and answer."""
    port, count = int(args[0]), int(args[1])
    socks, started = {}, {}
    poller = select.poll()
    t0 = time.perf_counter()
    for _ in range(count):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", port))
        socks[s.fileno()] = s
        started[s.fileno()] = time.perf_counter()
        poller.register(s.fileno(), select.POLLOUT)
    connected, answered, refused = {}, {}, 0
    buffers = {fd: b"" for fd in socks}
    deadline = time.perf_counter() + 30
    while len(answered) + refused < count and time.perf_counter() < deadline:
        for fd, event in poller.poll(1000):
            s = socks[fd]
            now = time.perf_counter()
            if fd not in connected:
                err = s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR)
                if err or event & (select.POLLERR | select.POLLHUP):
                    refused += 1
                    poller.unregister(fd)
                    continue
                connected[fd] = now - started[fd]
                s.send(b"GET /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
                poller.modify(fd, select.POLLIN)
                continue
            try:
                chunk = s.recv(4096)
            except OSError:
                chunk = b""
            buffers[fd] += chunk
            if not chunk:
                poller.unregister(fd)
                if buffers[fd].startswith(b"HTTP/1.1 200"):
                    answered[fd] = now - started[fd]
                else:
                    refused += 1
    lost = count - len(answered) - refused
    print("connections=%d answered=%d refused_or_reset=%d unanswered=%d "
          "slowest_connect_ms=%.1f slowest_answer_ms=%.1f total_s=%.2f" % (
              count, len(answered), refused, lost,
              max(connected.values(), default=0) * 1000, max(answered.values(), default=0) * 1000,
              time.perf_counter() - t0))
    for s in socks.values():
        s.close()


def pipeline(args):
    """pipeline PORT [KIB]: KIB (256) of pipelined GET /minfee.txt in 16 KiB writes on one
    connection, read while they are written. Reports the answers counted and the time from the
    first write to the last answer (or to 10 s of silence)."""
    port, kib = int(args[0]), int(args[1]) if len(args) > 1 else 256
    request = b"GET /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
    count = kib * 1024 // len(request)
    data = request * count
    s = socket.create_connection(("127.0.0.1", port))
    s.setblocking(False)
    sent, received, answers, tail = 0, 0, 0, b""
    t0 = time.perf_counter()
    last = t0
    while answers < count and time.perf_counter() - last < 10:
        want = select.POLLIN | (select.POLLOUT if sent < len(data) else 0)
        poller = select.poll()
        poller.register(s.fileno(), want)
        for _, event in poller.poll(100):
            if event & select.POLLOUT and sent < len(data):
                try:
                    sent += s.send(data[sent:sent + 16384])
                except BlockingIOError:
                    pass
            if event & (select.POLLIN | select.POLLHUP | select.POLLERR):
                try:
                    chunk = s.recv(1 << 20)
                except (BlockingIOError, ConnectionResetError):
                    chunk = b""
                if chunk:
                    last = time.perf_counter()
                    tail += chunk
                    answers += tail.count(b"HTTP/1.1 200")
                    tail = tail[-16:] if b"HTTP/1.1 200" not in tail[-16:] else b""
                elif event & (select.POLLHUP | select.POLLERR):
                    last = 0
    print("requests=%d answered=%d seconds=%.3f" % (count, answers, last - t0 if last else -1))
    s.close()


if __name__ == "__main__":
    commands = {"forum-setup": forum_setup, "fill-posts": fill_posts, "register": register,
                "trickle": trickle, "connect-storm": connect_storm, "pipeline": pipeline}
    commands[sys.argv[1]](sys.argv[2:])

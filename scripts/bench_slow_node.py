#!/usr/bin/env python3
"""Other members' request latency while the service's own IPFS node is slow.

Starts corvada-service with --ipfs-api pointing at a node of this script's own that holds every
pin/ls question for HOLD seconds, sends REGISTRATIONS registrations (which wait for the node),
and meanwhile times top-ups and joins of other members. Prints median and worst latency.
Loopback only; the store is a throw-away SQLite file.

Usage: scripts/bench_slow_node.py SERVICE_BINARY [SECRETS_H]
Environment: HOLD (seconds, default 8), REGISTRATIONS (default 4), PORT (default 18590)
"""
import hashlib
import http.client
import http.server
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

HOLD = float(os.environ.get("HOLD", "8"))
REGISTRATIONS = int(os.environ.get("REGISTRATIONS", "4"))
PORT = int(os.environ.get("PORT", "18590"))


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def salts(path):
    found = {}
    with open(path) as f:
        for line in f:
            for key in ("kCreationSalt", "kJoinSalt", "kRegisterSalt", "kEditorRoleSalt"):
                if key + " =" in line:
                    found[key] = line.split('"')[1]
    return found


class SlowNode(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        time.sleep(HOLD)
        body = b'{"Message":"not pinned","Code":0,"Type":"error"}'
        self.send_response(500)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def post(path, fields):
    conn = http.client.HTTPConnection("127.0.0.1", PORT, timeout=120)
    conn.request("POST", path, urllib.parse.urlencode(fields),
                 {"Content-Type": "application/x-www-form-urlencoded"})
    res = conn.getresponse()
    return res.status, res.read().decode()


def main():
    binary = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    secrets = salts(sys.argv[2] if len(sys.argv) > 2 else
                    os.path.join(here, "..", "src", "storage", "sharedsecrets.h"))
    node = http.server.ThreadingHTTPServer(("127.0.0.1", 0), SlowNode)
    threading.Thread(target=node.serve_forever, daemon=True).start()
    work = tempfile.mkdtemp(prefix="corvada-bench-node-")
    db = os.path.join(work, "store.db")

    def mint(amount):
        return subprocess.run([binary, "mint-quibs", "--db", db, str(amount)], check=True,
                              capture_output=True, text=True).stdout.strip()

    codes = [mint(100000)] + [mint(10000) for _ in range(40)]
    service = subprocess.Popen([binary, "--port", str(PORT), "--db", db, "--ipfs-api",
                                "http://127.0.0.1:%d" % node.server_address[1]],
                               stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            try:
                http.client.HTTPConnection("127.0.0.1", PORT, timeout=1).request("GET", "/minfee.txt")
                break
            except OSError:
                time.sleep(0.05)
        forum, phash = "BenchSlowNodeForum", md5("bench slow node")
        status, body = post("/createNewForum.php", {
            "e": "", "upi": "", "d": "{\\rtf1 bench}", "fid": forum, "k": codes.pop(0), "mf": "100",
            "mc": "0", "phash": phash, "uhash": md5("m1"), "n": "1"})
        assert body == md5("1" + secrets["kCreationSalt"]), (status, body)
        cred = md5(phash + secrets["kEditorRoleSalt"])
        for i in (2, 3):
            post("/joinForum.php", {"e": "", "fid": forum, "k": codes.pop(0), "cred": cred,
                                    "uhash": md5("m%d" % i), "n": "1"})

        def register(i):
            n = str(1000 + i)
            post("/setOnePostIndex.php", {
                "u": md5("m2"), "fid": forum, "pnt": '{"Hash":"QmUNLLsPACCz1vLxQVkXqqLX5R1X345qqfHbsf67hvA3Nn"}',
                "title": "t", "n": n, "tags": "g", "now": "now",
                "m": md5(md5("m2") + forum + n + secrets["kRegisterSalt"])})

        waiting = [threading.Thread(target=register, args=(i,)) for i in range(REGISTRATIONS)]
        for t in waiting:
            t.start()
        time.sleep(0.5)  # the registrations reach the node
        latencies = []
        started = time.monotonic()
        for i in range(10):
            t0 = time.monotonic()
            post("/addQuibs2Forum.php", {"fid": forum, "kc": codes.pop(0)})
            latencies.append(time.monotonic() - t0)
            t0 = time.monotonic()
            post("/joinForum.php", {"e": "", "fid": forum, "k": codes.pop(0), "cred": cred,
                                    "uhash": md5("joiner %d" % i), "n": "1"})
            latencies.append(time.monotonic() - t0)
            if time.monotonic() - started > HOLD * 3:
                break
        for t in waiting:
            t.join()
        print("node_hold_s=%.1f registrations=%d other_requests=%d median_ms=%.1f max_ms=%.1f" % (
            HOLD, REGISTRATIONS, len(latencies), statistics.median(latencies) * 1000,
            max(latencies) * 1000))
    finally:
        service.terminate()
        service.wait()
        node.shutdown()


if __name__ == "__main__":
    main()

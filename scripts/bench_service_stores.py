#!/usr/bin/env python3
"""Client side of scripts/bench_service_stores.sh: sets forums up and registers posts from
several threads at once, spread over one or more service instances. Prints key=value pairs."""
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_service_clients as c  # noqa: E402


def upload(api_port, content):
    boundary = "benchboundary"
    body = (("--%s\r\nContent-Disposition: form-data; name=\"file\"; filename=\"p\"\r\n"
             "Content-Type: application/octet-stream\r\n\r\n" % boundary).encode()
            + content + ("\r\n--%s--\r\n" % boundary).encode())
    status, pinned = c.Service(api_port).request("POST", "/api/v0/add?quiet", body=body, headers={
        "Content-Type": "multipart/form-data; boundary=" + boundary})
    assert status == 200, pinned
    return pinned.decode()


def register_load(args):
    """register-load SECRETS_H FORUMS PORTS API_PORT THREADS PER_THREAD: FORUMS and PORTS are
    comma-separated; thread i registers PER_THREAD posts in forum i % len(FORUMS) through
    instance i % len(PORTS). Contents are added first; only registrations are timed."""
    secrets = c.salts(args[0])
    forums = args[1].split(",")
    ports = [int(p) for p in args[2].split(",")]
    api_port, threads, per_thread = int(args[3]), int(args[4]), int(args[5])
    u = c.machine(1)
    work = []
    for i in range(threads):
        forum = forums[i % len(forums)]
        jobs = []
        for k in range(per_thread):
            pinned = upload(api_port, os.urandom(1500))
            t = "%d%03d%04d" % (int(time.time()), i, k)
            jobs.append({"u": u, "fid": forum, "pnt": pinned, "title": "!~!~!title%d.%d" % (i, k),
                         "n": t, "tags": "!~!~!tags", "now": "x",
                         "m": c.md5(u + forum + t + secrets["kRegisterSalt"])})
        work.append((ports[i % len(ports)], jobs))
    failures = []
    start_line = threading.Barrier(threads + 1)

    def run(port, jobs):
        svc = c.Service(port)
        start_line.wait()
        for fields in jobs:
            status, body = svc.request("POST", "/setOnePostIndex.php", fields)
            if status != 200 or not body:
                failures.append(status)

    pool = [threading.Thread(target=run, args=w) for w in work]
    for t in pool:
        t.start()
    start_line.wait()
    began = time.perf_counter()
    for t in pool:
        t.join()
    seconds = time.perf_counter() - began
    done = threads * per_thread - len(failures)
    print("registrations_per_s=%.1f registered=%d failed=%d seconds=%.2f" % (
        done / seconds, done, len(failures), seconds))


if __name__ == "__main__":
    {"register-load": register_load}[sys.argv[1]](sys.argv[2:])

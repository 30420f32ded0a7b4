#!/usr/bin/env python3
"""A remote content root on the loopback interface whose one scene never finishes arriving.

    hostile_root.py PORT_FILE endless|drip

Serves /catalogue.json, an index whose entry "Persistent" (a scene, no size) is /scenes/Persistent.json, and
that file as an endless body as fast as it goes (endless) or at about 2 KB/s (drip). Writes its port into
PORT_FILE and stops by itself after 180 s.
"""
import http.server
import json
import sys
import threading
import time

LIFETIME = 180

port_file, mode = sys.argv[1], sys.argv[2]
index = json.dumps({"entries": [{"address": "Persistent", "kind": "scene", "file": "scenes/Persistent.json",
                                 "labels": []}]}).encode()
started = time.monotonic()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"  # the body ends when the connection closes: no length is announced

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path == "/catalogue.json":
            self.send_response(200)
            self.send_header("Content-Length", str(len(index)))
            self.end_headers()
            self.wfile.write(index)
            return
        if self.path != "/scenes/Persistent.json":
            self.send_error(404)
            return
        self.send_response(200)
        self.end_headers()
        block, pause = (b"{" * 65536, 0) if mode == "endless" else (b" " * 205, 0.1)
        try:
            while time.monotonic() - started < LIFETIME:
                self.wfile.write(block)
                if pause:
                    self.wfile.flush()
                    time.sleep(pause)
        except (BrokenPipeError, ConnectionResetError):
            pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
threading.Timer(LIFETIME, server.shutdown).start()
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
import os
os.replace(port_file + ".tmp", port_file)
server.serve_forever()

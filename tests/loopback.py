"""Servers of a test run on the loopback: the accept loop of a listening
socket, and the port a name server of the run's own answers on.
"""
import random
import socket
import threading

from scratch_user import fail


def serve(sock, handler):
    """Serves each connection SOCK accepts with HANDLER in a thread of its own, until SOCK closes."""
    def accept():
        while True:
            try:
                conn, _ = sock.accept()
            except OSError:
                return
            threading.Thread(target=handler, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()


def name_server_port(also=lambda address: None):
    """A UDP socket bound to port 53 of a loopback address of the run's own (so runs side by side do not meet),
    its address and what ALSO opened at the address (an address where ALSO fails with OSError is passed over)."""
    chooser = random.Random()
    for _ in range(50):
        address = "127.%d.%d.%d" % (chooser.randrange(1, 255), chooser.randrange(0, 256), chooser.randrange(2, 255))
        udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            udp.bind((address, 53))
            opened = also(address)
            break
        except PermissionError:
            fail("a name server needs port 53, which this user may not open")
        except OSError:
            udp.close()
    else:
        fail("no loopback address had port 53 free")
    return udp, address, opened

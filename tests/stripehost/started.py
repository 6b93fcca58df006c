"""Processes a test starts are ended when the test ends, however it ends:
a case that fails before it stops what it started leaves nothing running."""
import os
import signal
import subprocess
import sys


def start(test, args, **options):
    """subprocess.Popen(args, **options) in a process group of its own,
    which the test's cleanup ends with everything still in it."""
    process = subprocess.Popen(args, start_new_session=True, **options)
    test.addCleanup(end, process)
    return process


def end(process):
    # Only while the group's leader is ours, unwaited for, is its number
    # surely our group's.
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()
    for stream in (process.stdin, process.stdout, process.stderr):
        if stream is not None:
            try:
                stream.close()
            except BrokenPipeError:
                pass


# A process's peak memory counts the memory of the one it was forked from,
# up to its exec: started from the test itself, which may hold hundreds of
# MB of frames, a program would seem to take them too. It is started from
# a small interpreter of its own, which reports its peak and its status.
_MEASURED = """
import os, sys
child = os.fork()
if child == 0:
    os.execv(sys.argv[2], sys.argv[2:])
_, status, usage = os.wait4(child, 0)
os.write(int(sys.argv[1]), f"{os.waitstatus_to_exitcode(status)} {usage.ru_maxrss * 1024}".encode())
"""


def run_measured(test, args, seconds=120):
    """Runs args, standard error captured; (exit status, standard error as
    text, peak memory in bytes of the program alone). A program still
    running after seconds is killed, failing the case."""
    report, writer = os.pipe()
    process = start(test, [sys.executable, "-c", _MEASURED, str(writer), *args], pass_fds=(writer,),
                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    os.close(writer)
    with os.fdopen(report) as reader:
        try:
            errors = process.communicate(timeout=seconds)[1].decode()
        except subprocess.TimeoutExpired:
            test.fail(f"{args[0]} still ran after {seconds} s")
        said = reader.read().split()
    test.assertEqual(len(said), 2, errors)
    return int(said[0]), errors, int(said[1])

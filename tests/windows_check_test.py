"""stripehost check and info on Windows DLLs, as a user runs them: the native
stripehost runs the Windows checker of this tree under wine. Our DLL passes
every check; modules broken on purpose, built for this machine, fail on the
check that names their fault."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
MACHINE = {"win32": ("i386", "PE32 DLL for i386"), "win64": ("x86-64", "PE32+ DLL for x86-64")}


def stripehost(*words, env=None, program=None):
    return subprocess.run([program or ARGS.stripehost, *words], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=600, env=env)


def check(module, *words):
    return stripehost("check", module, "--checker", ARGS.checker, *words)


def broken(name):
    return os.path.join(ARGS.broken_modules, name + ".p")


def lines(output):
    """Check name -> its line."""
    found = {}
    for line in output.splitlines():
        for status in ("passed ", "warning ", "failed ", "crashed ", "timed out ", "skipped "):
            if line.startswith(status) and len(line) > 10:
                found[line[10:].split(":")[0]] = line
    return found


class OurModule(unittest.TestCase):
    def test_passes_every_check(self):
        result = check(ARGS.module)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(" 0 failed, 0 crashed, 0 timed out", result.stdout)
        found = lines(result.stdout)
        self.assertGreater(len(found), 30, result.stdout)
        self.assertIn("passed    file-machine: " + MACHINE[ARGS.wine_arch][1], found["file-machine"])
        self.assertEqual(found["file-imports-system-only"], "passed    file-imports-system-only: "
                         "imports KERNEL32.dll, msvcrt.dll")
        self.assertTrue(result.stdout.startswith("checking " + ARGS.module + "\n"), result.stdout)

    def test_info_names_the_format_and_machine(self):
        result = stripehost("info", ARGS.module, "--checker", ARGS.checker)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("module    " + ARGS.module + "\n", result.stdout)
        # The version resource names the release the DLL belongs to.
        version = ARGS.project_version + ".0"
        self.assertIn(f"file      {MACHINE[ARGS.wine_arch][1]} (version {version})\n", result.stdout)
        self.assertIn('defaults  "4 3 1 0.75 0"\n', result.stdout)
        as_json = stripehost("info", "--json", ARGS.module, "--checker", ARGS.checker)
        self.assertEqual(as_json.returncode, 0, as_json.stderr)
        facts = json.loads(as_json.stdout)
        self.assertEqual((facts["file"], facts["fileVersion"], facts["buildId"], facts["defaults"]),
                         (MACHINE[ARGS.wine_arch][1], version, None, "4 3 1 0.75 0"))

    def test_checker_is_found_beside_stripehost(self):
        with tempfile.TemporaryDirectory() as folder:
            shutil.copy(ARGS.stripehost, folder)
            shutil.copy(ARGS.checker, folder)
            result = stripehost("check", ARGS.module, "--only", "file",
                                program=os.path.join(folder, "stripehost"))
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            missing = stripehost("check", ARGS.module, "--checker", os.path.join(folder, "none.exe"))
            self.assertEqual(missing.returncode, 2)
            self.assertIn("none.exe is missing", missing.stderr)

    def test_without_wine_it_says_what_to_install(self):
        with tempfile.TemporaryDirectory() as empty:
            env = dict(os.environ, PATH=empty)
            for words in (("check", ARGS.module), ("info", ARGS.module)):
                result = stripehost(*words, "--checker", ARGS.checker, env=env)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("is a Windows DLL (" + MACHINE[ARGS.wine_arch][1] + ")", result.stderr)
                self.assertIn("which is not installed: install wine", result.stderr)

    def test_commands_that_load_a_module_here_refuse_it_and_name_its_machine(self):
        refusal = "is a Windows DLL (" + MACHINE[ARGS.wine_arch][1] + "); stripehost {} loads modules built for this machine"
        with tempfile.TemporaryDirectory() as folder:
            cases = [  # words after the command, exit code
                ("demo", ["-o", os.path.join(folder, "demo.png")], 1),
                ("render", [os.path.join(folder, "in.png"), "-o", os.path.join(folder, "out.png")], 100),
                ("stream", ["--size", "4x4"], 1),
                ("panel", [os.path.join(folder, "scene.settings"), "--steps", "6"], 1),
                ("preview", [], 1),
            ]
            for command, words, code in cases:
                with self.subTest(command):
                    result = subprocess.run([ARGS.stripehost, command, "--module", ARGS.module, *words],
                                            input=bytes(4 * 4 * 3), capture_output=True, timeout=60)
                    self.assertEqual(result.returncode, code, result.stderr)
                    self.assertIn(refusal.format(command).encode(), result.stderr)
                    self.assertEqual(result.stdout, b"")
            self.assertEqual(os.listdir(folder), [])


class BrokenModule(unittest.TestCase):
    CASES = [
        # module, checks to run, the check that must report it, status, a piece of its line
        ("wrong_sync_word", "record-fixed-words", "failed ",
         "sync word (offset 0): expected 0x04121994, came 0x04121995"),
        ("second_export", "file-exports-one-symbol", "failed ",
         'names in the export table: expected {"_mod_descrip"}, came {"_mod_descrip", "stripewash_version"}'),
        ("imports_a_helper_dll", "file-imports-system-only", "failed ",
         'DLLs imported that are not part of Windows: expected none, came {"helper.dll"}'),
        # A host does not look for a DLL's imports beside it: the load fails, and says why.
        ("imports_a_helper_dll", "file-loads-now", "failed ",
         "(Windows error 126) (hint: a DLL the module imports was not found"),
        # mingw-w64's runtime has TLS callbacks unless the module turns them off, as ours does.
        ("wrong_sync_word", "file-no-tls-callbacks", "failed ", "callbacks in the TLS directory: expected none"),
        ("crashes_on_destroy_null", "instance-destroy-null", "crashed ",
         "the module killed the host with exception 0xc0000005 (access violation)"),
        ("crashes_in_the_panel", "panel-service-faults", "crashed ",
         "(access violation) (during a panel service with createPanel returning null)"),
        ("hangs_on_thin_band", "frames-unusable-settings", "timed out",
         'no result within 2 s: the module does not return (during a 5x1 frame with "4 3 0 0.75 0")'),
        ("destroy_frees_nothing", "instance-destroy-frees", "failed ",
         "expected no more memory than before (at most 8 MB more), came "),
        ("stored_boost_divided", "answers-panel-stored", "failed ",
         "'boost35': the column {180, 180} filtered afterwards: expected {182, 243}, came {182, 242}"),
        ("prints_on_stdout", "promises-silent-standard-output", "failed ",
         'standard output after process: expected nothing, came "filtering a 9x13 frame'),
        # A helper process the module starts is ended with the check's job, and named.
        ("forks_on_load", "file-loads-now", "failed ", "the module started a process that outlived the check"),
        # What the module writes into every handle is never taken for the check's word.
        ("forges_the_verdict", "file-loads-now", "failed ",
         "the check's result channel carried bytes that are not the check's: expected only the check's own "
         'messages, sealed with a secret of this run, on the check\'s result pipe, came "1:00:0:0:0:'),
    ]

    def test_each_is_reported_on_the_check_that_names_its_fault(self):
        for module, only, status, detail in self.CASES:
            with self.subTest(module=module, check=only):
                result = check(broken(module), "--timeout", "2", "--only", only)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                line = lines(result.stdout).get(only, "")
                self.assertTrue(line.startswith(status), result.stdout + result.stderr)
                self.assertIn(detail, line)

    def test_a_check_past_the_memory_limit_is_ended(self):
        if ARGS.wine_arch != "win64":
            self.skipTest("a 32-bit process cannot take 3 GB")
        result = check(broken("takes_3gb_in_create"), "--timeout", "30", "--only", "frames-sizes")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertTrue(lines(result.stdout)["frames-sizes"].startswith(
            "failed    frames-sizes: the check's process went past the memory limit: expected at most 2048 MB, "
            "came "), result.stdout)

    def test_a_dll_that_does_not_load_is_named_in_windows_words(self):
        # Without the DLL it imports beside it, LoadLibrary refuses it.
        with tempfile.TemporaryDirectory() as folder:
            alone = shutil.copy(broken("imports_a_helper_dll"), folder)
            result = check(alone, "--only", "file-loads-now")
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            line = lines(result.stdout)["file-loads-now"]
            self.assertTrue(line.startswith("failed    file-loads-now: opening the file with LoadLibrary: expected "
                                            "every imported DLL and function found at load, came cannot load "), line)
            self.assertNotIn("RTLD", line)

    def test_info_says_what_became_of_a_module_that_ends_the_process(self):
        result = stripehost("info", broken("forges_the_verdict"), "--checker", ARGS.checker)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("stripehost info: " + broken("forges_the_verdict") + ": the check's result channel carried "
                      "bytes that are not the check's", result.stderr)

    def test_the_run_goes_on_after_a_crash_and_a_hang(self):
        result = check(broken("crashes_on_destroy_null"), "--timeout", "2", "--only",
                       "instance-destroy-null,frames-unusable-settings,instance-many")
        found = lines(result.stdout)
        self.assertTrue(found["instance-destroy-null"].startswith("crashed "), result.stdout)
        self.assertTrue(found["instance-many"].startswith("passed "), result.stdout)

    def test_json_carries_the_exception(self):
        result = check(broken("crashes_on_destroy_null"), "--json", "--only", "instance-destroy-null,file-loads-now")
        report = json.loads(result.stdout)
        self.assertEqual(report["module"], broken("crashes_on_destroy_null"))
        self.assertEqual([(c["name"], c["status"]) for c in report["checks"]],
                         [("file-loads-now", "passed"), ("instance-destroy-null", "crashed")])
        self.assertEqual(report["checks"][1]["exception"], 0xC0000005)
        self.assertEqual(report["summary"]["crashed"], 1)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--stripehost", "--checker", "--module", "--broken-modules", "--wine-run", "--wine-arch",
                   "--wine-prefix", "--project-version"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    # The tree's own prefix, made before the first check starts wine in it.
    subprocess.run(["bash", ARGS.wine_run, ARGS.wine_arch, ARGS.wine_prefix], check=True)
    os.environ["WINEPREFIX"] = ARGS.wine_prefix
    os.environ["WINEARCH"] = ARGS.wine_arch
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()

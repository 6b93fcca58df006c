"""The README's scale-out example run for real: GNU parallel starts one shard
of a render per host (here ':' stands for every host, this machine), each
on the same list of frames into one folder; the shards together write every
frame once."""
import argparse
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import folder_case  # noqa: E402
import png_tool  # noqa: E402
import started  # noqa: E402

STRIPEHOST = None


class ScaleOut(folder_case.Folder):
    def test_shards_under_gnu_parallel_write_every_frame_once(self):
        frames = self.path("frames")
        os.mkdir(frames)
        names = [f"frame_{index:03d}.png" for index in range(11)]
        for index, name in enumerate(names):
            png_tool.write(os.path.join(frames, name), 1, 4, [bytes([index * 20 + row] * 3) for row in range(4)])
        # As the README has it, with the built stripehost.
        command = f"cd {self.folder} && {STRIPEHOST} render frames/*.png -o filtered/ --shard {{}}/4"
        # Its own process group: a time-out ends the shards parallel started too.
        shards = started.start(self, ["parallel", "--will-cite", "--sshlogin", ":", "--jobs", "1", command,
                                      ":::", "1", "2", "3", "4"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        output, errors = shards.communicate(timeout=300)
        self.assertEqual(shards.returncode, 0, output + errors)
        rendered = [int(count) for count in re.findall(r"^rendered (\d+) of \1 frames", errors, re.M)]
        self.assertEqual(len(rendered), 4, errors)
        self.assertEqual(sum(rendered), len(names), errors)
        self.assertEqual(sorted(os.listdir(self.path("filtered"))), names)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--stripehost", required=True)
    options, rest = parser.parse_known_args()
    STRIPEHOST = os.path.abspath(options.stripehost)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)

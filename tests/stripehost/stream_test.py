"""stripehost stream end to end: raw frames that ffmpeg makes go through the
built program in a pipeline, and come out as render makes them of the same
frames written as PNG files; the ways a run can end, as a table."""
import argparse
import os
import pty
import random
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import folder_case  # noqa: E402
import png_tool  # noqa: E402
import started  # noqa: E402

STRIPEHOST = None
BROKEN_MODULES = {}  # by file name without .p

SETTINGS = {
    "defaults": [],
    "panel values": ["--steps", "3", "--thickness", "1", "--soften", "below", "--darkness", "40", "--boost", "12"],
}


def ffmpeg_frames(width, height, count):
    """count frames of ffmpeg's own test clip as raw 8-bit RGB, cropped from
    the next even size so odd sizes keep every row and column."""
    even_w, even_h = width + width % 2, height + height % 2
    return subprocess.run(
        ["ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", f"testsrc2=size={even_w}x{even_h}:rate=25",
         "-vf", f"format=rgb24,crop={width}:{height}:0:0", "-frames:v", str(count),
         "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
        check=True, capture_output=True, timeout=60).stdout


def with_alpha(rgb, width, height):
    """RGBA frames from RGB ones, alpha a pattern that differs per pixel."""
    out = bytearray()
    for at in range(len(rgb) // 3):
        x = at % width
        y = (at // width) % height
        out += rgb[3 * at:3 * at + 3] + bytes([(x * 7 + y * 13 + at // (width * height)) & 0xFF])
    return bytes(out)


def stream(*options, stdin=b"", **kwargs):
    return subprocess.run([STRIPEHOST, "stream", *options], input=stdin, capture_output=True, timeout=120, **kwargs)


class Folder(folder_case.Folder):
    def render(self, frames, width, height, channels, options):
        """Each frame through 'stripehost render' as a PNG file; the filtered
        frames back as raw bytes, and render's standard error."""
        size = width * height * channels
        names = []
        for index in range(len(frames) // size):
            frame = frames[index * size:(index + 1) * size]
            rows = [frame[y * width * channels:(y + 1) * width * channels] for y in range(height)]
            names.append(self.path(f"frame_{index + 1:03d}.png"))
            png_tool.write(names[-1], width, height, rows, colour_type=2 if channels == 3 else 6)
        result = subprocess.run([STRIPEHOST, "render", *names, "-o", self.path("rendered"), *options],
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        out = bytearray()
        for name in names:
            _, _, read_channels, rows = png_tool.read(os.path.join(self.path("rendered"), os.path.basename(name)))
            self.assertEqual(read_channels, channels)
            out += bytes(value for row in rows for pixel in row for value in pixel)
        return bytes(out), result.stderr


class SameAsRender(Folder):
    def test_ffmpeg_pipeline_matches_render_frame_for_frame(self):
        cases = [  # width, height, frames, format, workers
            (67, 43, 7, "rgb24", "3"),
            (1, 29, 5, "rgb24", "8"),
            (31, 1, 4, "rgba", "2"),
            (45, 37, 9, "rgba", "16"),
            (64, 48, 3, "rgb24", "1"),
        ]
        for width, height, count, pixel_format, workers in cases:
            for settings, options in SETTINGS.items():
                with self.subTest(size=f"{width}x{height}", format=pixel_format, workers=workers, settings=settings):
                    frames = ffmpeg_frames(width, height, count)
                    channels = 3
                    if pixel_format == "rgba":
                        frames, channels = with_alpha(frames, width, height), 4
                    self.assertEqual(len(frames), width * height * channels * count)
                    result = stream("--size", f"{width}x{height}", "--format", pixel_format, "-j", workers, *options,
                                    stdin=frames)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    expected, _ = self.render(frames, width, height, channels, options)
                    self.assertEqual(len(result.stdout), len(expected))
                    self.assertTrue(result.stdout == expected, "stream's frames differ from render's")
                    self.assertNotEqual(result.stdout, frames)

    def test_panel_messages_are_render_s(self):
        options = ["--darkness", "150", "--thickness", "9"]
        frames = ffmpeg_frames(8, 12, 2)
        result = stream("--size", "8x12", *options, stdin=frames)
        self.assertEqual(result.returncode, 0, result.stderr)
        # render's closing summary is its own; the module's messages are the same.
        expected, render_messages = self.render(frames, 8, 12, 3, [*options, "--quiet"])
        self.assertEqual(result.stdout, expected)
        self.assertIn(b"Darken Amount can only", result.stderr)
        self.assertEqual(result.stderr, render_messages)

    def test_settings_file_is_loaded(self):
        settings = self.path("scene.settings")
        made = subprocess.run([STRIPEHOST, "panel", settings, "--steps", "2", "--thickness", "1"],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        self.assertEqual(made.returncode, 0, made.stderr)
        frames = ffmpeg_frames(10, 9, 2)
        result = stream("--size", "10x9", "--settings", settings, stdin=frames)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, self.render(frames, 10, 9, 3, ["--settings", settings])[0])


class ReadmePipeline(Folder):
    """The README's pipelines, at an odd size: full-resolution colour, 4:2:0
    with a padded side, and the sound kept."""
    WIDTH, HEIGHT = 97, 63

    def test_video_and_audio_survive_the_pipelines(self):
        source = self.path("in.mp4")
        size = f"{self.WIDTH}x{self.HEIGHT}"
        # ffmpeg's test clip has even sides: cropped from the next even size.
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=98x64:rate=25",
                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "1",
                        "-vf", f"format=yuv444p,crop={self.WIDTH}:{self.HEIGHT}:0:0",
                        "-c:v", "libx264", "-pix_fmt", "yuv444p", "-c:a", "aac", source], check=True, timeout=60)
        decode = f"ffmpeg -nostdin -v error -i {source} -f rawvideo -pix_fmt rgb24 - "
        encode = f"ffmpeg -v error -f rawvideo -pix_fmt rgb24 -s {size} -r 25 -i - "
        cases = [  # name, stream's words, the last ffmpeg's words, streams, size written
            ("full colour", f"--size {size}", "-c:v libx264 -pix_fmt yuv444p -crf 18", ["video"], (97, 63)),
            ("4:2:0 padded", f"--probe {source}",
             '-vf "pad=ceil(iw/2)*2:ceil(ih/2)*2" -c:v libx264 -pix_fmt yuv420p', ["video"], (98, 64)),
            ("with sound", f"--size {size}",
             f"-i {source} -map 0:v -map 1:a -c:v libx264 -pix_fmt yuv444p -crf 18 -c:a copy -shortest",
             ["audio", "video"], (97, 63)),
        ]
        for name, stream_words, encode_words, streams, written in cases:
            with self.subTest(name):
                out = self.path(name.replace(" ", "-") + ".mp4")
                pipeline = f"{decode}| {STRIPEHOST} stream {stream_words} | {encode}{encode_words} {out}"
                subprocess.run(["bash", "-o", "pipefail", "-c", pipeline], check=True, timeout=120)
                self.assertEqual(sorted(self.streams(out)), streams)
                self.assertEqual(self.frame_count(out), 25)
                self.assertEqual(self.frame_size(out), written)

    @staticmethod
    def frame_size(path):
        width, height = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                        "stream=width,height", "-of", "csv=p=0", path],
                                       check=True, capture_output=True, text=True).stdout.strip().split(",")
        return int(width), int(height)

    @staticmethod
    def streams(path):
        return subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", path],
                              check=True, capture_output=True, text=True).stdout.split()

    @staticmethod
    def frame_count(path):
        return int(subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-count_frames", "-show_entries",
                                   "stream=nb_read_frames", "-of", "csv=p=0", path],
                                  check=True, capture_output=True, text=True).stdout)


class Endings(Folder):
    WIDTH, HEIGHT = 13, 11
    FRAME = WIDTH * HEIGHT * 3

    def test_bad_sizes_are_usage_errors(self):
        cases = {
            "missing": [],
            "no height": ["--size", "13"],
            "no width": ["--size", "x11"],
            "zero width": ["--size", "0x11"],
            "zero height": ["--size", "13x0"],
            "negative": ["--size", "-13x11"],
            "three sides": ["--size", "13x11x2"],
            "words": ["--size", "widexhigh"],
            "spaces": ["--size", " 13x11"],
            "past 32 bits": ["--size", "99999999999x2"],
            "too many pixels": ["--size", "100000x100000"],
            "a billion by one": ["--size", "1000000000x1"],
            "one by a billion": ["--size", "1x1000000000"],
        }
        # A size well written but too large is called so, not malformed.
        too_large = {"past 32 bits", "too many pixels", "a billion by one", "one by a billion"}
        for case, options in cases.items():
            with self.subTest(case):
                result = stream(*options, stdin=bytes(self.FRAME))
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(b"--size", result.stderr)
                self.assertEqual(result.stdout, b"")
                if case in too_large:
                    self.assertIn(f"a frame of {options[1]} is too large: more than 268435456 pixels".encode(),
                                  result.stderr)
                elif options:
                    self.assertIn(b"not a frame size", result.stderr)

    def test_input_endings(self):
        frames = ffmpeg_frames(self.WIDTH, self.HEIGHT, 3)
        whole = stream("--size", f"{self.WIDTH}x{self.HEIGHT}", "-j", "2", stdin=frames).stdout
        cases = [  # name, input bytes, status, frames written, words on stderr
            ("empty", b"", 0, 0, []),
            ("whole frames", frames, 0, 3, []),
            ("short last frame", frames[:2 * self.FRAME + 100], 1, 2,
             [b"frame 3", f"{self.FRAME - 100} bytes missing".encode()]),
            ("short first frame", frames[:1], 1, 0, [b"frame 1", f"{self.FRAME - 1} bytes missing".encode()]),
        ]
        for name, data, status, written, words in cases:
            with self.subTest(name):
                result = stream("--size", f"{self.WIDTH}x{self.HEIGHT}", "-j", "2", stdin=data)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(result.stdout, whole[:written * self.FRAME])
                for word in words:
                    self.assertIn(word, result.stderr)
                if not words:
                    self.assertEqual(result.stderr, b"")

    def test_a_module_that_damages_a_frame_stops_the_run_at_that_frame(self):
        # With a band of 3 rows every 4th row, the band from row 40 runs past
        # a frame of 42 rows.
        settings = self.path("thick.settings")
        with open(settings, "w") as file:
            file.write("4 0 3 0.75 0")
        cases = {
            # row 42: three lines fetched, five pixels stored
            "reads_past_last_row": b"frame 1: the module made 8 calls outside the frame, first: "
                                   b"fetchLine asked for row 42 of a frame of 42 rows",
            "leaves_last_row": b"frame 1: the module left 1 rows unwritten, first row 41",
        }
        for module, message in cases.items():
            with self.subTest(module):
                result = stream("--size", "5x42", "--module", BROKEN_MODULES[module], "--settings", settings,
                                stdin=bytes(5 * 42 * 3 * 2))
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, b"")

    def test_closed_output_ends_quietly_by_sigpipe(self):
        frame = 64 * 48 * 3
        process = started.start(self, [STRIPEHOST, "stream", "--size", "64x48"], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        process.stdin.write(bytes(frame) * 2)
        process.stdin.flush()
        self.assertEqual(len(process.stdout.read(frame)), frame)
        process.stdout.close()
        try:
            while True:  # more frames, until stripehost stops reading them
                process.stdin.write(bytes(frame))
                process.stdin.flush()
        except BrokenPipeError:
            pass
        self.assertEqual(process.wait(timeout=60), -signal.SIGPIPE)
        self.assertEqual(process.stderr.read(), b"")
        process.stderr.close()
        try:
            process.stdin.close()
        except BrokenPipeError:
            pass

    def test_interrupts_end_after_whole_frames(self):
        frame = 64 * 48 * 3
        for kind in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal.Signals(kind).name):
                process = started.start(self, [STRIPEHOST, "stream", "--size", "64x48"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                process.stdin.write(bytes(frame) * 2 + bytes(frame // 2))  # then it waits for the rest
                process.stdin.flush()
                first = process.stdout.read(2 * frame)
                process.send_signal(kind)
                self.assertEqual(process.wait(timeout=60), -kind)
                rest = process.stdout.read()
                self.assertEqual(len(first) + len(rest), 2 * frame)
                self.assertEqual(process.stderr.read(), b"")
                process.stdin.close()
                process.stdout.close()
                process.stderr.close()

    def test_closed_standard_streams_are_usage_errors(self):
        for stream_fd, name in ((0, b"input"), (1, b"output")):
            with self.subTest(name.decode()):
                result = subprocess.run([STRIPEHOST, "stream", "--size", "4x4"], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60,
                                        preexec_fn=lambda: os.close(stream_fd))
                self.assertEqual(result.returncode, 2)
                self.assertIn(b"standard " + name + b" is closed", result.stderr)

    def test_terminal_output_is_refused(self):
        leader, follower = pty.openpty()
        try:
            result = subprocess.run([STRIPEHOST, "stream", "--size", "4x4"], input=bytes(48), stdout=follower,
                                    stderr=subprocess.PIPE, timeout=60)
        finally:
            os.close(follower)
            os.close(leader)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"standard output is a terminal", result.stderr)


class IdleWorkers(Folder):
    def peak_kib(self, pid):
        with open(f"/proc/{pid}/status") as status:
            return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))

    def test_frames_one_at_a_time_keep_to_one_worker_s_memory(self):
        # Each frame is sent once the one before is back, so one worker is
        # always enough: the others' planes must never be touched.
        width, height = 1920, 1080
        frame = width * height * 3
        process = started.start(self, [STRIPEHOST, "stream", "--size", f"{width}x{height}", "-j", "8"],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        pixels = random.Random(3).randbytes(frame)
        peaks = []
        for index in range(17):
            process.stdin.write(pixels)
            process.stdin.flush()
            self.assertEqual(len(process.stdout.read(frame)), frame)
            if index == 0:
                peaks.append(self.peak_kib(process.pid))
        peaks.append(self.peak_kib(process.pid))
        process.stdin.close()
        self.assertEqual(process.wait(timeout=60), 0, process.stderr.read())
        process.stdout.close()
        process.stderr.close()
        # A worker's planes, like a frame buffer, are a frame's bytes: room
        # for two more, should the writer still be giving a buffer back when
        # the next frame comes. Seven more workers' planes would be far above.
        self.assertLess(peaks[1] - peaks[0], 3 * frame // 1024, f"peak memory {peaks} KiB")


class SizeNames(Folder):
    def test_ffmpegs_size_names_and_s_mean_their_sizes(self):
        # sqcif is 128x96 in ffmpeg; a name in capitals is the same name.
        frames = ffmpeg_frames(128, 96, 2)
        by_numbers = stream("--size", "128x96", stdin=frames)
        self.assertEqual(by_numbers.returncode, 0, by_numbers.stderr)
        for words in (["--size", "sqcif"], ["-s", "sqcif"], ["-s", "SQCIF"], ["-s", "128x96"]):
            with self.subTest(words):
                result = stream(*words, stdin=frames)
                self.assertEqual((result.returncode, result.stdout), (0, by_numbers.stdout), result.stderr)


class WrongSize(Folder):
    """Frames of 640x360 (nhd) read as other sizes: what the bytes suggest is
    said, and a right size says nothing."""
    FRAMES = 6

    def test_what_the_bytes_suggest_is_said(self):
        frames = ffmpeg_frames(640, 360, self.FRAMES)
        cases = [  # --size and --format, status, words on stderr (none: stderr empty)
            (["--size", "nhd"], 0, []),
            # Rows as long as they are, too few of them: the input ends inside a frame.
            (["--size", "vga"], 1, [b"the input ends inside frame", b"640x360 (nhd) rgb24 (6 frames)"]),
            # A smaller size that divides the input: whole garbage frames, so the rows tell.
            (["--size", "qvga"], 0, [b"warning: the frames' rows line up at 1920 bytes (640 pixels of rgb24 or 480 "
                                     b"pixels of rgba), not at 960 (320x240 (qvga) rgb24)"]),
        ]
        for words, status, said in cases:
            with self.subTest(words):
                result = stream(*words, stdin=frames)
                self.assertEqual(result.returncode, status, result.stderr)
                for words_said in said:
                    self.assertIn(words_said, result.stderr)
                if not said:
                    self.assertEqual(result.stderr, b"")

    def test_quiet_leaves_the_warning_but_not_errors(self):
        frames = ffmpeg_frames(640, 360, self.FRAMES)
        garbage = stream("--size", "qvga", "--quiet", stdin=frames)
        self.assertEqual((garbage.returncode, garbage.stderr), (0, b""))
        short = stream("--size", "vga", "-q", stdin=frames)
        self.assertEqual(short.returncode, 1)
        self.assertIn(b"the input ends inside frame", short.stderr)

    def test_probe_reads_the_size_from_the_video(self):
        video = self.path("in.mp4")
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25",
                        "-frames:v", "2", "-pix_fmt", "yuv444p", video], check=True, timeout=60)
        frames = ffmpeg_frames(64, 48, 2)
        given = stream("--size", "64x48", stdin=frames)
        cases = [  # words, status, words on stderr
            (["--probe", video], 0, None),
            (["--probe", video, "--size", "64x48"], 0, None),
            (["--probe", video, "--size", "hd720"], 2,
             f"--size says 1280x720 (hd720), but {video} is 64x48".encode()),
            (["--probe", self.path("none.mp4")], 2, f"{self.path('none.mp4')}: cannot read its frame size".encode()),
            ([], 2, b"give the frame size: --size WIDTHxHEIGHT, or --probe VIDEO"),
        ]
        for words, status, said in cases:
            with self.subTest(words):
                result = stream(*words, stdin=frames)
                self.assertEqual(result.returncode, status, result.stderr)
                if said is None:
                    self.assertEqual(result.stdout, given.stdout)
                else:
                    self.assertIn(said, result.stderr)
                    self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--stripehost", required=True)
    parser.add_argument("--broken-modules", nargs="+", required=True)
    options, rest = parser.parse_known_args()
    STRIPEHOST = os.path.abspath(options.stripehost)
    BROKEN_MODULES = {os.path.basename(path)[:-2]: os.path.abspath(path) for path in options.broken_modules}
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)

#!/usr/bin/env python3
"""League simulator: weeks of matches from gamers' Windows PCs, as the client's archives.

    simulate.py OUT --seed N [--matches 40] [--small-media]

writes OUT/<10 letters>.zip, one archive a match, exactly as the client writes them (session log in
Windows-1252 with its entry formats and line ends, the window and process lists, the extended evidence,
screenshots and clips, zipped with deflate and local times), and OUT/../<name of OUT>.truth.json: which
matches carry a planted cheat and of which kind, and the innocent behaviours of each match. The truth is
kept outside the folder the report reads.

Python 3 standard library only; ffmpeg (when present) makes the one JPEG and MP4 the runs reuse.
See README.md beside this file for sources and assumptions.
"""
import argparse
import datetime as dt
import hashlib
import json
import os
import random
import shutil
import string
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import software as sw  # noqa: E402

TUNED_KINDS = ["hidden_overlay", "hijacked_overlay", "shared_image", "renamed_system", "frozen_encoder"]
HELD_OUT_KINDS = ["one_run_loader", "suspended_client"]
OVERLAY_PROGRAMS = ("NVIDIA app overlay", "AMD Radeon overlay", "Intel graphics overlay")
UTC_OFFSET = dt.timedelta(hours=-3)  # Brasília, no daylight saving time since 2019
SCREEN = (1920, 1080)

# ---------------------------------------------------------------------------------------------------------
# Media: one real JPEG and one real MP4, made once; a run's screenshot is the JPEG with a comment segment of
# its own (different bytes, same picture size), a frozen encoder's are byte for byte the same.


def _tiny_mp4(seconds=8):
    def box(kind, payload):
        return struct.pack(">I", 8 + len(payload)) + kind + payload
    mvhd = struct.pack(">I", 0) + struct.pack(">III", 0, 0, 1000) + struct.pack(">I", seconds * 1000) + bytes(80)
    return box(b"ftyp", b"isom\0\0\0\0isomiso2avc1mp41") + box(b"moov", box(b"mvhd", mvhd)) + \
        box(b"mdat", bytes(64))


def make_media(cache, small):
    os.makedirs(cache, exist_ok=True)
    size = "320x180" if small else "1920x1080"
    jpg = os.path.join(cache, f"shot-{size}.jpg")
    mp4 = os.path.join(cache, f"clip-{size}.mp4")
    ffmpeg = shutil.which("ffmpeg")
    if ffmpeg and not os.path.exists(jpg):
        subprocess.run([ffmpeg, "-loglevel", "error", "-y", "-f", "lavfi", "-i", f"testsrc2=size={size}:rate=1",
                        "-frames:v", "1", "-q:v", "5", jpg], check=True)
    if ffmpeg and not os.path.exists(mp4):
        clip_size = "160x90" if small else "320x180"
        subprocess.run([ffmpeg, "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        f"testsrc=size={clip_size}:rate={'5' if small else '30'}", "-t", "8", "-c:v", "libx264",
                        "-preset", "ultrafast", "-crf", "28", "-pix_fmt", "yuv420p", "-movflags", "+faststart",
                        mp4], check=True)
    jpeg_bytes = open(jpg, "rb").read() if os.path.exists(jpg) else None
    mp4_bytes = open(mp4, "rb").read() if os.path.exists(mp4) else _tiny_mp4()
    if jpeg_bytes is None:
        raise SystemExit("ffmpeg is needed once to make the sample JPEG")
    return jpeg_bytes, mp4_bytes


def half_written(mp4):
    """The start of a clip its encoder is still writing: the file type box, then media data, no movie header."""
    ftyp_size = struct.unpack(">I", mp4[:4])[0]
    data = bytes(range(256)) * 64
    return mp4[:ftyp_size] + struct.pack(">I", 8 + len(data)) + b"mdat" + data


def unique_jpeg(jpeg, text):
    comment = text.encode("ascii")
    return jpeg[:2] + b"\xff\xfe" + struct.pack(">H", 2 + len(comment)) + comment + jpeg[2:]


# ---------------------------------------------------------------------------------------------------------
# Texts as the client writes them.

def log_stamp(t):
    return t.strftime("[%d/%m/%y %H:%M:%S]")


def file_stamp(t):
    return t.strftime("%Y%m%d_%H%M%S")


def utc_text(t):
    u = t - UTC_OFFSET
    return u.strftime("%Y-%m-%dT%H:%M:%S.") + f"{u.microsecond // 1000:03d}Z"


_encode_text = json.encoder.encode_basestring  # the C encoder, non-ASCII kept as UTF-8


class Rendered(str):
    """A value already in its final JSON text, at the indent of its place."""


def pretty_json(value, indent=""):
    """json.dumps(value, indent=2, ensure_ascii=False), the layout the client's writer gives, several times
    faster: the standard library's indented encoder is pure Python."""
    if isinstance(value, str):
        return value if isinstance(value, Rendered) else _encode_text(value)
    if value is None:
        return "null"
    if value is True:
        return "true"
    if value is False:
        return "false"
    if isinstance(value, int):
        return str(value)
    inner = indent + "  "
    if isinstance(value, dict):
        if not value:
            return "{}"
        return "{\n" + ",\n".join(inner + _encode_text(k) + ": " + pretty_json(v, inner) for k, v in value.items()) \
            + "\n" + indent + "}"
    if not value:
        return "[]"
    return "[\n" + ",\n".join(inner + pretty_json(v, inner) for v in value) + "\n" + indent + "]"


def letters(rng, n):
    return "".join(rng.choice(string.ascii_letters) for _ in range(n))


def ansi(text):
    # The client saves lists and the log in the ANSI code page; what Windows-1252 lacks becomes "?".
    return text.encode("cp1252", errors="replace")


def text_file(lines):
    return b"".join(ansi(line) + b"\r\n" for line in lines)


def sha_of(*parts):
    return hashlib.sha256("|".join(parts).encode()).hexdigest()


def image_size(*parts, base=200_000):
    return base + int(sha_of("size", *parts)[:6], 16) % 400_000


# ---------------------------------------------------------------------------------------------------------
# Machines.

FIRST_NAMES = ["lucas", "gabriel", "rafael", "pedro", "joao", "mateus", "bruno", "felipe", "gustavo", "thiago",
               "ana", "julia", "larissa", "caio", "vinicius", "leo", "daniel", "rodrigo", "marcos", "igor",
               "diego", "henrique", "arthur", "samuel", "enzo", "murilo", "otavio", "renan", "fabio", "andre"]


def weighted(rng, pairs):
    total = sum(w for _, w in pairs)
    x = rng.uniform(0, total)
    for value, w in pairs:
        x -= w
        if x <= 0:
            return value
    return pairs[-1][0]


class Machine:
    def __init__(self, rng, index):
        self.index = index
        self.user = FIRST_NAMES[index % len(FIRST_NAMES)] + (str(index // len(FIRST_NAMES)) if index >= 30 else "")
        self.nick = self.user.capitalize() + rng.choice(["", "_", "x", "TV", "01", "ZK"])
        self.login = f"{self.user}@liga.gg"
        self.steam = str(76561198000000000 + rng.randrange(10**8))
        self.ip = f"192.168.{rng.choice([0, 1, 15, 100])}.{rng.randrange(2, 250)}"
        build = weighted(rng, [(b, b[4]) for b in sw.WINDOWS_BUILDS])
        self.product, self.display, self.build = build[0], build[1], build[2]
        self.ubr = rng.randrange(*build[3])
        self.os_text = f"{self.product} (Version {self.display}, OS Build {self.build}.{self.ubr}, 64-bit Edition)"
        self.gpu = weighted(rng, [("nvidia", 0.6), ("amd", 0.28), ("intel", 0.12)])
        self.screen = weighted(rng, [((1920, 1080), 0.7), ((2560, 1440), 0.2), ((1366, 768), 0.1)])
        self.library = weighted(rng, sw.STEAM_LIBRARIES)
        self.programs = []
        present = set()
        for prog in sw.GPU_SOFTWARE[self.gpu] + sw.PROGRAMS:
            if prog.get("after") and prog["after"] not in present:
                continue
            if rng.random() < prog["p"]:
                version = weighted(rng, prog["versions"])
                windows = [w for w in prog["windows"] if rng.random() < w[2].get("p", 1.0)]
                self.programs.append((prog, version, windows))
                present.add(prog["key"])
        self.windows_present = {name for name, _, _, _, _, p in sw.WINDOWS_PROCESSES if rng.random() < p}
        self.cfgs = ["autoexec.cfg"] + (["gamestate_integration_hud.cfg"] if rng.random() < 0.3 else [])

    def fill(self, template, version=""):
        return template.format(u=self.user, lib=self.library, ver=version)

    def has(self, key):
        return any(p["key"] == key for p, _, _ in self.programs)


# ---------------------------------------------------------------------------------------------------------
# One boot of a machine: processes with their ids and start times.

class Proc:
    def __init__(self, pid, ppid, name, image, readable, legacy, start, sha=None, size=None, windows=()):
        self.pid, self.ppid, self.name, self.image = pid, ppid, name, image
        self.readable, self.legacy, self.start = readable, legacy, start
        self.sha, self.size, self.windows = sha, size, list(windows)
        self.runs = None  # None: every run; otherwise the run indexes it is alive in
        self.added = False  # started during the match, not with the machine
        self.rendered = None  # its entry of the process list, once made


def basename(path):
    return path.rsplit("\\", 1)[-1]


class Boot:
    """The processes of one boot, in process-table order."""

    def __init__(self, rng, machine, boot_time, elevated, client_start, game_start):
        self.procs = []
        used = set()

        def pid():
            while True:
                value = rng.randrange(100, 40000) // 4 * 4
                if value not in used:
                    used.add(value)
                    return value

        def readable(access):
            return access == "all" or (access == "elevated" and elevated)

        def legacy_ok(legacy):
            return legacy == "user" or (legacy == "elevated" and elevated)

        def add(name, image, access, legacy, start, sha=None, size=None, windows=(), fixed_pid=None, ppid=None):
            p = Proc(fixed_pid if fixed_pid is not None else pid(), ppid, name, image, readable(access),
                     legacy_ok(legacy), start, sha, size, windows)
            self.procs.append(p)
            return p

        system = add("System", None, "none", "no", boot_time, fixed_pid=4, ppid=0)
        t = boot_time
        for name, folder, count, access, legacy, _ in sw.WINDOWS_PROCESSES:
            base = name.split("#")[0]
            if name != "System" and name not in machine.windows_present:
                continue
            if name == "System":
                continue
            for _ in range(count):
                t += dt.timedelta(milliseconds=rng.randrange(20, 900))
                image = None if folder is None else ("C:\\Windows\\" + (folder + "\\" if folder else "") + base)
                sha = sha_of("windows", base, folder or "", str(machine.build), str(machine.ubr // 100)) \
                    if image else None
                add(base, image, access, legacy, t, sha, image_size(base, str(machine.build)) if image else None,
                    sw.WINDOWS_WINDOWS.get(base, ()), ppid=system.pid if image is None else None)
        self.explorer = next(p for p in self.procs if p.name == "explorer.exe")
        for prog, version, windows in machine.programs:
            t += dt.timedelta(seconds=rng.randrange(5, 120))
            image = machine.fill(prog["path"], version)
            access = prog.get("access", "all")
            legacy = "user" if access == "all" else "elevated"
            main = add(basename(image), image, access, legacy, t, sha_of(prog["key"], version),
                       prog["size"] + int(sha_of(prog["key"], version)[:3], 16), windows, ppid=self.explorer.pid)
            for extra, count in prog["extra"]:
                extra_image = machine.fill(extra, version)
                for _ in range(count):
                    add(basename(extra_image), extra_image, access, legacy,
                        t + dt.timedelta(seconds=rng.randrange(1, 30)),
                        sha_of(prog["key"], extra_image.rsplit("\\", 1)[-1], version),
                        image_size(prog["key"], extra_image), ppid=main.pid)
        self.client = add("vorn-anticheat.exe", machine.fill(sw.CLIENT_IMAGE), "all", "user", client_start,
                          sha_of("client", "1.7.0"), sw.CLIENT_SIZE, ppid=self.explorer.pid)
        game_image = machine.fill(sw.GAME["image"])
        self.game = add("cs2.exe", game_image, "all", "user", game_start, sha_of("cs2", sw.GAME["version"]),
                        sw.GAME["size"],
                        [("SDL_app", sw.GAME["title"], dict(fullscreen=True, topmost=rng.random() < 0.4))],
                        ppid=next((p.pid for p in self.procs if p.name == "steam.exe"), self.explorer.pid))
        for p in self.procs:
            if p.ppid is None:
                p.ppid = next(q.pid for q in self.procs if q.name in ("services.exe", "wininit.exe", "smss.exe"))

    def add_process(self, rng, name, image, start, sha, size, windows=(), runs=None, ppid=None):
        used = {p.pid for p in self.procs}
        value = rng.randrange(100, 40000) // 4 * 4
        while value in used:
            value += 4
        p = Proc(value, ppid if ppid is not None else self.explorer.pid, name, image, True, True, start, sha, size,
                 windows)
        p.runs = runs
        p.added = True
        self.procs.insert(rng.randrange(len(self.procs) // 2, len(self.procs) + 1), p)
        return p


# ---------------------------------------------------------------------------------------------------------
# One run's inventories.

def window_record(screen, order, proc, cls, title, flags, image_known=True):
    w, h = screen
    if flags.get("fullscreen"):
        rect = (0, 0, w, h)
    elif "rect_abs" in flags:
        rect = flags["rect_abs"]
    else:
        rw, rh = flags.get("rect", (800, 600))
        rw, rh = min(rw, w), min(rh, h - 40)
        left, top = (w - rw) // 2, max(0, (h - 40 - rh) // 2)
        rect = (left, top, left + rw, top + rh)
    layered = flags.get("layered", False)
    return {
        "ordemZ": order,
        "pid": proc.pid,
        "imagem": proc.image if (proc.readable and image_known) else None,
        "titulo": title,
        "classe": cls,
        "retangulo": {"esquerda": rect[0], "topo": rect[1], "direita": rect[2], "base": rect[3]},
        "monitor": 0,
        "sempreAcima": bool(flags.get("topmost", False)),
        "camadas": layered,
        "alfa": flags.get("alpha") if layered else None,
        "transparenteAoClique": bool(flags.get("click", False)),
        "janelaFerramenta": bool(flags.get("tool", False)),
        "minimizada": bool(flags.get("minimized", False)),
        "encobertaPeloCompositor": bool(flags.get("cloaked", False)),
        "semGerenciadorDeJanelas": None,
        "afinidadeExibicao": flags.get("affinity", "nenhuma"),
    }


def inventories(rng, machine, boot, run_index, when, seen, forced_windows=()):
    """(window list lines, process list lines, extended evidence dict) of one run."""
    alive = [p for p in boot.procs if p.start <= when and (p.runs is None or run_index in p.runs)]
    wins = []  # (topmost, proc, cls, title, flags)
    for p in alive:
        for cls, title, flags in p.windows:
            wins.append((flags.get("topmost", False), p, cls, title, flags))
    w, h = machine.screen
    wins.append((True, boot.explorer, "Shell_TrayWnd", "", dict(topmost=True, rect_abs=(0, h - 48, w, h))))
    wins.extend(forced_windows)
    fixed = wins
    topmost = [x for x in fixed if x[0]]
    normal = [x for x in fixed if not x[0]]
    rng.shuffle(topmost)
    game = [x for x in normal if x[1] is boot.game]
    others = [x for x in normal if x[1] is not boot.game]
    rng.shuffle(others)
    ordered = topmost + game + others + [(False, boot.explorer, "Progman", "Program Manager", dict(fullscreen=True))]
    windows = [window_record(machine.screen, i, p, cls, title, flags) for i, (_, p, cls, title, flags) in
               enumerate(ordered)]
    jl = ["Lista de janelas abertas"] + [f"Processo: {p.name} | Título: {title}" for _, p, _, title, _ in ordered
                                         if title]
    names = {}
    for p in alive:
        if not p.legacy:
            continue
        line = p.name if p.image else f"Processo desconhecido (PID: {p.pid})"
        names.setdefault(line.lower(), line)
    pr = [names[k] for k in sorted(names)]
    processes, images = [], []
    for p in alive:
        image = p.image if p.readable else None
        if p.rendered is None:  # a process reads the same in every run of its boot
            p.rendered = Rendered(pretty_json({
                "pid": p.pid, "pidPai": p.ppid, "nome": p.name, "imagem": image,
                "erroImagem": None if image else ("Acesso negado." if p.image else "O parâmetro está incorreto."),
                "inicio": utc_text(p.start),
            }, "    "))
        processes.append(p.rendered)
        if image and image not in seen:
            seen.add(image)
            images.append({"caminho": image, "situacao": "calculado", "tamanho": p.size, "sha256": p.sha,
                           "erro": None})
    evidence = {
        "formato": "vorn-evidencia", "versao": 1, "plataforma": "windows", "momento": utc_text(when),
        "limiteHashBytes": 536870912, "janelas": windows, "processos": processes, "erroProcessos": None,
        "imagens": images,
    }
    return jl, pr, evidence


# ---------------------------------------------------------------------------------------------------------
# One match.

class Match:
    def __init__(self):
        self.files = []  # (name, bytes, local time)
        self.traits = []
        self.kind = None
        self.detail = ""


def schedule(rng, start, finish, dialog, suspended_at=None):
    ticks = []
    t = start + dt.timedelta(seconds=dialog + rng.uniform(90, 180))
    while t < finish and len(ticks) < 30:
        ticks.append(t)
        t += dt.timedelta(seconds=rng.uniform(360, 660))
        if suspended_at is not None and len(ticks) == suspended_at:
            t += dt.timedelta(seconds=1500)
    return ticks


def build_match(rng, machine, start, plan, jpeg, mp4, shared):
    """plan: dict of the innocent behaviours and the planted cheat of this match."""
    m = Match()
    m.kind = plan.get("cheat")
    elevated = plan["elevated"]
    if elevated:
        m.traits.append("elevated")
    length = rng.uniform(30 * 60, 55 * 60)
    finish = start + dt.timedelta(seconds=length)
    dialog = plan["dialog"]
    if dialog > 5:
        m.traits.append(f"slow_dialog_{int(dialog)}s")
    suspended_at = 2 if m.kind == "suspended_client" else None
    ticks = schedule(rng, start, finish, dialog, suspended_at)
    while len(ticks) < 3:  # a league match lasts long enough for three runs at least (the suspension within)
        finish += dt.timedelta(seconds=300)
        ticks = schedule(rng, start, finish, dialog, suspended_at)
    program_start = start - dt.timedelta(seconds=rng.uniform(240, 900))
    boot_time = program_start - dt.timedelta(seconds=rng.uniform(600, 6 * 3600))
    game_start = start - dt.timedelta(seconds=rng.uniform(120, 600))
    boot = Boot(rng, machine, boot_time, elevated, program_start, game_start)
    log = [
        f"[Programa iniciado:] {log_stamp(program_start)} \n\r[IP: {machine.ip} / {machine.ip}] [SO: {machine.os_text} ]\n\r\n\r",
        f"[Login de usuário:] [{machine.login} | {machine.nick} | {machine.steam} ] "
        f"{log_stamp(program_start + dt.timedelta(seconds=rng.uniform(10, 60)))}\n\r",
        f"[Partida carregada:] [{plan['match_name']}] {log_stamp(start - dt.timedelta(seconds=rng.uniform(20, 200)))}\n\r",
        f"[Jogo Selecionado:] {sw.GAME['name']}",
        f"[Inicio de partida] {log_stamp(start)}\n\r",
    ]
    for cfg in machine.cfgs:
        m.files.append((cfg, f"// {cfg} de {machine.nick}\r\nsensitivity \"{rng.uniform(0.8, 2.5):.2f}\"\r\n"
                             .encode(), start - dt.timedelta(days=rng.randrange(2, 300))))

    # Innocent: a power cut after some run, and the session resumed after the reboot.
    resume = None
    if plan.get("power_cut") and len(ticks) >= 3:
        k = rng.randrange(1, len(ticks) - 1)
        saved = ticks[k - 1] + dt.timedelta(seconds=rng.uniform(11, 20))
        cut = saved + dt.timedelta(seconds=rng.uniform(60, 300))
        resumed = cut + dt.timedelta(seconds=rng.uniform(180, 900))
        after = []
        t = resumed + dt.timedelta(seconds=rng.uniform(360, 660))
        while t < finish + dt.timedelta(seconds=(resumed - saved).total_seconds()) and len(after) + k < 30:
            after.append(t)
            t += dt.timedelta(seconds=rng.uniform(360, 660))
        finish = (after[-1] if after else resumed) + dt.timedelta(seconds=rng.uniform(60, 300))
        ticks = ticks[:k] + after
        resume = (k, saved, resumed)
        m.traits.append("power_cut_resumed")

    # Innocent: an installer or updater running from a temporary folder for part of the match.
    if plan.get("temp_updater"):
        template, names = rng.choice(sw.TEMP_PROGRAMS)
        tag = ("" if names is None else "") + letters(rng, 5).upper()
        name = rng.choice(names) if names else ""
        image = template.format(u=machine.user, tag=("{" + letters(rng, 8).upper() + "}") if names is None else tag,
                                name=name)
        first = rng.randrange(len(ticks))
        runs = set(range(first, min(len(ticks), first + rng.randrange(1, 3))))
        boot.add_process(rng, basename(image), image, ticks[first] - dt.timedelta(seconds=30),
                         sha_of("temp", image), image_size("temp", image), runs=runs)
        m.traits.append("temp_updater")

    cheat = m.kind
    cheat_windows = []
    if cheat == "hidden_overlay":
        folder = rng.choice([r"C:\Users\{u}\AppData\Local\{d}", r"C:\Users\{u}\Documents\{d}", r"D:\Games\{d}"])
        d = rng.choice(["CrosshairX", "RadarTool", "OverlayKit", "FPSBoost"])
        image = folder.format(u=machine.user, d=d) + "\\" + rng.choice(["overlay.exe", "Crosshair.exe", "helper.exe"])
        boot.add_process(rng, basename(image), image, game_start + dt.timedelta(seconds=20),
                         sha_of("cheat", "hidden", d, str(rng.random())), image_size("cheat", image),
                         windows=[("D3DOverlayWindow", "", dict(topmost=True, layered=True, alpha=255, click=True,
                                                                tool=True, fullscreen=True,
                                                                affinity="excluida-da-captura"))])
        m.detail = image
    elif cheat == "hijacked_overlay":
        target = next((p for p in boot.procs for cls, _, _ in p.windows if cls in ("CEF-OSC-WIDGET",
                                                                                   "AMDOverlayWindowClass",
                                                                                   "IntelOverlayWindow")), None)
        cls = target.windows[0][0]
        gw, gh = machine.screen
        target.windows = list(target.windows) + [(cls, rng.choice(["", "Overlay", "NVIDIA GeForce Overlay"]),
                                                  dict(topmost=True, layered=True, alpha=rng.choice([1, 40, 128, 200]),
                                                       click=True, tool=True,
                                                       rect_abs=(0, 0, gw, gh - rng.choice([0, 1]))))]
        m.detail = f"{target.image} ({cls})"
    elif cheat == "shared_image":
        folder, name = shared["places"].pop()
        image = folder.format(u=machine.user) + "\\" + name
        boot.add_process(rng, name, image, game_start + dt.timedelta(seconds=40), shared["sha"], shared["size"])
        m.detail = f"{image} sha256 {shared['sha'][:12]}"
    elif cheat == "renamed_system":
        name = rng.choice(["audiodg.exe", "smartscreen.exe", "RuntimeBroker.exe", "SecurityHealthSystray.exe",
                           "TextInputHost.exe", "SearchHost.exe"])
        folder = rng.choice([r"C:\Users\{u}\AppData\Local\Microsoft", r"C:\ProgramData\Microsoft\Crypto",
                             r"C:\Users\{u}\AppData\Roaming\Microsoft\Windows", r"C:\Windows\Fonts"])
        image = folder.format(u=machine.user) + "\\" + name
        boot.add_process(rng, name, image, boot_time + dt.timedelta(seconds=50),
                         sha_of("cheat", "renamed", str(rng.random())), image_size("cheat", image))
        m.detail = image
    elif cheat == "one_run_loader":
        folder = rng.choice([r"C:\Users\{u}\Downloads", r"C:\Users\{u}\Desktop", r"C:\Users\{u}\AppData\Roaming"])
        name = rng.choice(["loader.exe", "inj64.exe", "setup_x64.exe", letters(rng, 8) + ".exe"])
        image = folder.format(u=machine.user) + "\\" + name
        run = rng.randrange(len(ticks))
        boot.add_process(rng, name, image, ticks[run] - dt.timedelta(seconds=rng.uniform(5, 200)),
                         sha_of("cheat", "loader", str(rng.random())), image_size("cheat", image), runs={run})
        m.detail = f"{image} (execução {run + 1})"
    elif cheat == "suspended_client":
        m.detail = "cliente suspenso por 25 minutos depois da 2ª execução"

    # Innocent: the finish pressed while the last run still records its clip.
    finish_in_run = plan.get("finish_in_run") and cheat != "suspended_client"
    if finish_in_run:
        finish = ticks[-1] + dt.timedelta(seconds=rng.uniform(3, 9))
        m.traits.append("finish_during_run")

    seen = set()
    frozen_from = rng.randrange(0, max(1, len(ticks) - 2)) if cheat == "frozen_encoder" else None
    frozen_shot = None
    current_boot = boot
    for i, tick in enumerate(ticks):
        if resume and i == resume[0]:
            log.append(None)  # the resumption's place in the log (filled below)
            # After the reboot: a new boot, new ids, and the match's memory of images starts empty.
            resumed_at = resume[2]
            new_program = resumed_at - dt.timedelta(seconds=rng.uniform(30, 120))
            current_boot = Boot(rng, machine, new_program - dt.timedelta(seconds=rng.uniform(90, 300)), elevated,
                                new_program, resumed_at + dt.timedelta(seconds=rng.uniform(20, 120)))
            for p in boot.procs:  # what the match added (an updater) starts again after the reboot
                if p.added:
                    current_boot.procs.append(p)
            seen = set()
        log.append(f"{log_stamp(tick)} Adicionando informações de partida \n\r")
        jl, pr, ev = inventories(rng, machine, current_boot, i, tick, seen)
        wl = letters(rng, 10)
        m.files.append((f"jl_{wl}.log", text_file(jl), tick))
        m.files.append((f"pr_{letters(rng, 10)}.log", text_file(pr), tick + dt.timedelta(seconds=1)))
        m.files.append((f"ev_{letters(rng, 10)}.json",
                        (pretty_json(ev) + "\n").encode("utf-8"),
                        tick + dt.timedelta(seconds=1)))
        last = i == len(ticks) - 1
        shot_time = tick + dt.timedelta(seconds=rng.uniform(1.2, 2.5))
        if last and finish_in_run and finish < shot_time + dt.timedelta(seconds=2):
            continue
        if frozen_from is not None and i >= frozen_from:
            frozen_shot = frozen_shot or unique_jpeg(jpeg, f"congelada {machine.nick}")
            shot = frozen_shot
        else:
            shot = unique_jpeg(jpeg, f"{machine.nick} {i} {rng.random():.12f}")
        m.files.append((f"scr_{file_stamp(shot_time)}.jpg", shot, shot_time + dt.timedelta(seconds=2)))
        clip_time = shot_time + dt.timedelta(seconds=rng.uniform(2.0, 3.0))
        if last and finish_in_run:
            # The encoder may have begun the clip: zipped half written (no movie header yet), or not at all.
            if finish > clip_time + dt.timedelta(seconds=1) and rng.random() < 0.5:
                m.files.append((f"vd_{file_stamp(clip_time)}{letters(rng, 3)}.mp4", half_written(mp4), finish))
            continue
        m.files.append((f"vd_{file_stamp(clip_time)}{letters(rng, 3)}.mp4", mp4 + bytes(rng.randrange(1, 8)),
                        clip_time + dt.timedelta(seconds=rng.uniform(9, 10.5))))
    if resume:
        k, saved, resumed_at = resume
        place = log.index(None)
        new_program = resumed_at - dt.timedelta(seconds=rng.uniform(30, 120))
        log[place:place + 1] = [
            f"[Programa iniciado:] {log_stamp(new_program)} \n\r[IP: {machine.ip} / {machine.ip}] [SO: {machine.os_text} ]\n\r\n\r",
            f"[Login de usuário:] [{machine.login} | {machine.nick} | {machine.steam} ] "
            f"{log_stamp(new_program + dt.timedelta(seconds=15))}\n\r",
            f"[Sessão interrompida:] {log_stamp(saved)} [Sessão retomada:] {log_stamp(resumed_at)}\n\r",
        ]
    log.append(f"\r\n[Partida finalizada] {log_stamp(finish)}")
    m.files.append(("Log.log", b"".join(ansi(entry) + b"\r\n" for entry in log), finish))
    return m


def write_zip(path, files):
    # The client's zip: every file of the folder in name order, deflated, dated by its local modification time.
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as archive:
        for name, data, when in sorted(files, key=lambda f: f[0].encode()):
            info = zipfile.ZipInfo(name, date_time=(when.year, when.month, when.day, when.hour, when.minute,
                                                    when.second - when.second % 2))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
            archive.writestr(info, data)


# ---------------------------------------------------------------------------------------------------------
# A week.

def plan_week(rng, matches, kinds):
    """The planted cheats, per block of 40 matches: a shared image on three players, and one match each of four
    other kinds. Each entry is (kind, block) or None."""
    cheats = []
    for block in range(max(1, matches // 40) if matches >= 10 else 0):
        if "shared_image" in kinds:
            cheats += [("shared_image", block)] * 3
        others = [k for k in kinds if k != "shared_image"]
        cheats += [(k, block) for k in rng.sample(others, min(4, len(others)))]
    cheats += [None] * (matches - len(cheats))
    rng.shuffle(cheats)
    return cheats


def shared_images(rng, seed, blocks):
    """Per block, one cheat image carried by three players under three names and folders."""
    groups = []
    for block in range(blocks):
        places = [(r"C:\Users\{u}\Downloads", "GameBoost.exe"),
                  (r"C:\Users\{u}\AppData\Roaming\NVIDIA", "nvtelemetry.exe"),
                  (r"D:\Ferramentas", "mousefix.exe"),
                  (r"C:\Users\{u}\Documents\Tools", "audio_eq.exe"),
                  (r"C:\Users\{u}\AppData\Local\Programs\Helper", "helper.exe")]
        rng.shuffle(places)
        groups.append({"sha": sha_of("cheat", "shared", str(seed), str(block)), "size": 2_345_678 + seed + block,
                       "places": places[:3]})
    return groups


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--matches", type=int, default=40)
    parser.add_argument("--small-media", action="store_true", help="small screenshots and clips (scale runs)")
    parser.add_argument("--players", type=int, default=0, help="machines in the league (default: matches × 3/4)")
    parser.add_argument("--media-cache", default=os.path.join(tempfile.gettempdir(), "vorn-league-media"))
    args = parser.parse_args()

    rng = random.Random(args.seed)
    jpeg, mp4 = make_media(args.media_cache, args.small_media)
    os.makedirs(args.out, exist_ok=True)
    if any(name.endswith(".zip") for name in os.listdir(args.out)):
        sys.exit(f"{args.out} already holds archives: a week goes into a folder of its own")
    players = args.players or max(4, args.matches * 3 // 4)
    machines = [Machine(rng, i) for i in range(players)]
    cheats = plan_week(rng, args.matches, TUNED_KINDS + HELD_OUT_KINDS)
    shared = shared_images(rng, args.seed, max(1, args.matches // 40))
    week_start = dt.datetime(2026, 11, 2, 19, 0, 0) + dt.timedelta(days=7 * (args.seed % 5))
    truth = {"seed": args.seed, "tuned_kinds": TUNED_KINDS, "held_out_kinds": HELD_OUT_KINDS, "matches": {}}
    names = set()
    cheat_players = set()
    for n in range(args.matches):
        cheat, block = cheats[n] or (None, 0)
        # A cheat's machine is its own; innocent matches come from any machine (some play twice).
        if cheat:
            # A hijacked overlay needs an overlay to hijack: a machine with its GPU vendor's.
            fits = [mm for mm in machines if mm.index not in cheat_players and
                    (cheat != "hijacked_overlay" or any(mm.has(k) for k in OVERLAY_PROGRAMS))]
            machine = rng.choice(fits)
            cheat_players.add(machine.index)
        else:
            machine = rng.choice(machines)
        day = rng.randrange(7)
        start = week_start + dt.timedelta(days=day, minutes=rng.randrange(0, 240), seconds=rng.randrange(60))
        dialog = weighted(rng, [(rng.uniform(1, 5), 0.65), (rng.uniform(5, 60), 0.28), (rng.uniform(60, 300), 0.07)])
        plan = {
            "cheat": cheat,
            "elevated": rng.random() < 0.25,
            "dialog": dialog,
            "finish_in_run": rng.random() < 0.10,
            "power_cut": cheat is None and rng.random() < 0.06,
            "temp_updater": rng.random() < 0.15,
            "match_name": f"Liga Semanal #{args.seed}-{n // 2 + 1} ({'A' if n % 2 == 0 else 'B'})",
        }
        m = build_match(rng, machine, start, plan, jpeg, mp4, shared[block])
        name = letters(rng, 10)
        while name in names:
            name = letters(rng, 10)
        names.add(name)
        write_zip(os.path.join(args.out, name + ".zip"), m.files)
        truth["matches"][name + ".zip"] = {"player": machine.nick, "machine": machine.index, "cheat": m.kind,
                                           "detail": m.detail, "traits": m.traits}
    out = os.path.abspath(args.out).rstrip(os.sep)
    with open(out + ".truth.json", "w", encoding="utf-8") as f:
        json.dump(truth, f, indent=1, ensure_ascii=False)
    planted = sum(1 for v in truth["matches"].values() if v["cheat"])
    print(f"{args.matches} archives in {args.out}, {planted} planted; truth in {out}.truth.json")


if __name__ == "__main__":
    main()

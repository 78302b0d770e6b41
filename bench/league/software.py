"""The software population of the simulated league: gamers' Windows PCs.

Every entry names the image path as the vendor installs it, the window classes and titles its windows carry,
and the flags an inventory of top-level windows reads from them. Where a fact comes from is in the README
beside this file (section "Sources"); what could not be looked up is marked ASSUMED there and here.

Paths use placeholders: {u} the Windows user name, {lib} the drive and folder of the Steam library,
{ver} the version. An image's SHA-256 is derived from (program, version), so that players with the same
version share it and another version differs, as real builds do.
"""

# A window: class, title and what differs from a plain window (see PROGRAMS below for the flags).
def W(cls, title, **flags):
    return (cls, title, flags)


# Windows' own processes. `where`: the folder under C:\Windows. `access`: who can read the image path through
# QueryFullProcessImageNameW(PROCESS_QUERY_LIMITED_INFORMATION): "all", "elevated" (other users' services and
# protected services; ASSUMED for WmiPrvSE and the Defender engine), "none" (no file image).
# `legacy`: whether OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ) of the old process list succeeds
# ("user": only for the user's own processes; "elevated": when the client runs elevated; "no": never).
WINDOWS_PROCESSES = [
    # name, folder under C:\Windows (None: no image), count, access, legacy, probability
    ("System", None, 1, "none", "no", 1.0),
    ("Registry", None, 1, "none", "elevated", 1.0),
    ("Memory Compression", None, 1, "none", "elevated", 1.0),
    ("smss.exe", "System32", 1, "elevated", "no", 1.0),
    ("csrss.exe", "System32", 2, "elevated", "no", 1.0),
    ("wininit.exe", "System32", 1, "elevated", "no", 1.0),
    ("services.exe", "System32", 1, "elevated", "no", 1.0),
    ("lsass.exe", "System32", 1, "elevated", "no", 1.0),
    ("winlogon.exe", "System32", 1, "elevated", "elevated", 1.0),
    ("fontdrvhost.exe", "System32", 2, "elevated", "elevated", 1.0),
    ("dwm.exe", "System32", 1, "elevated", "elevated", 1.0),
    ("svchost.exe", "System32", 64, "elevated", "elevated", 1.0),
    ("svchost.exe#user", "System32", 6, "all", "user", 1.0),
    ("spoolsv.exe", "System32", 1, "elevated", "elevated", 0.9),
    ("SearchIndexer.exe", "System32", 1, "elevated", "elevated", 0.8),
    ("WUDFHost.exe", "System32", 2, "elevated", "elevated", 0.9),
    ("dasHost.exe", "System32", 1, "elevated", "elevated", 0.7),
    ("SgrmBroker.exe", "System32", 1, "elevated", "no", 0.8),
    ("WmiPrvSE.exe", "System32\\wbem", 2, "elevated", "elevated", 0.95),
    ("audiodg.exe", "System32", 1, "elevated", "no", 0.9),
    ("sihost.exe", "System32", 1, "all", "user", 1.0),
    ("taskhostw.exe", "System32", 2, "all", "user", 1.0),
    ("ctfmon.exe", "System32", 1, "all", "user", 1.0),
    ("RuntimeBroker.exe", "System32", 4, "all", "user", 1.0),
    ("dllhost.exe", "System32", 2, "all", "user", 1.0),
    ("conhost.exe", "System32", 1, "all", "user", 0.9),
    ("smartscreen.exe", "System32", 1, "all", "user", 0.5),
    ("SecurityHealthSystray.exe", "System32", 1, "all", "user", 1.0),
    ("SecurityHealthService.exe", "System32", 1, "elevated", "elevated", 1.0),
    ("explorer.exe", "", 1, "all", "user", 1.0),
    ("SearchHost.exe", "SystemApps\\MicrosoftWindows.Client.CBS_cw5n1h2txyewy", 1, "all", "user", 1.0),
    ("StartMenuExperienceHost.exe", "SystemApps\\Microsoft.Windows.StartMenuExperienceHost_cw5n1h2txyewy", 1,
     "all", "user", 1.0),
    ("ShellExperienceHost.exe", "SystemApps\\ShellExperienceHost_cw5n1h2txyewy", 1, "all", "user", 0.9),
    ("TextInputHost.exe", "SystemApps\\MicrosoftWindows.Client.CBS_cw5n1h2txyewy", 1, "all", "user", 1.0),
]

# Windows' own top-level windows, by owner (visible to EnumWindows; the UWP ones cloaked while not shown).
WINDOWS_WINDOWS = {
    "TextInputHost.exe": [W("Windows.UI.Core.CoreWindow", "Microsoft Text Input Application", cloaked=True,
                            fullscreen=True)],
    "SearchHost.exe": [W("Windows.UI.Core.CoreWindow", "Pesquisar", cloaked=True, rect=(700, 760))],
    "StartMenuExperienceHost.exe": [W("Windows.UI.Core.CoreWindow", "Iniciar", cloaked=True, rect=(640, 720))],
    "ShellExperienceHost.exe": [W("Windows.UI.Core.CoreWindow", "Central de Notificações", cloaked=True,
                                  rect=(400, 1000))],
}

# Windows builds of the population: (product, display version, build, update revision range).
WINDOWS_BUILDS = [
    ("Windows 10", "22H2", 19045, (4894, 5247), 0.45),
    ("Windows 11", "23H2", 22631, (4317, 4602), 0.35),
    ("Windows 11", "24H2", 26100, (2161, 2605), 0.20),
]

# Third-party programs. Fields:
#   key, probability, image path template, versions [(version, weight)], size in bytes,
#   windows: list of (class, title, flags) where flags is a dict of what differs from a plain window,
#   extra processes: list of (image path template, count),
#   access: "all" (the user's own process) or "elevated" (a service: path readable only when elevated).
# Window flags: topmost, layered, alpha, click (click-through), tool, cloaked, fullscreen (covers the screen),
# untitled (no title: the old window list does not show it), rect (w, h) otherwise.
GPU_SOFTWARE = {
    "nvidia": [
        dict(key="NVIDIA app overlay", p=0.85,
             path=r"C:\Program Files\NVIDIA Corporation\NVIDIA app\CEF\NVIDIA Overlay.exe",
             versions=[("11.0.1.163", 3), ("11.0.0.175", 2), ("10.0.3.210", 1)], size=6_412_872,
             windows=[W("CEF-OSC-WIDGET", "NVIDIA GeForce Overlay DT", topmost=True, layered=True, alpha=255,
                        click=True, tool=True, fullscreen=True),
                      W("CEF-OSC-WIDGET", "", topmost=True, layered=True, alpha=None, click=True, tool=True,
                        fullscreen=True)],
             extra=[(r"C:\Program Files\NVIDIA Corporation\NVIDIA app\CEF\NVIDIA Overlay.exe", 3),
                    (r"C:\Program Files\NVIDIA Corporation\NVIDIA app\NVIDIA app.exe", 1)]),
        dict(key="NVIDIA container", p=1.0,
             path=r"C:\Windows\System32\DriverStore\FileRepository\nv_dispig.inf_amd64_{ver}\Display.NvContainer\NVDisplay.Container.exe",
             versions=[("8d6b5a3f2c1e0d9a", 3), ("1a2b3c4d5e6f7a8b", 2), ("c0ffee0badc0de11", 1)],
             size=1_289_016, windows=[], extra=[], access="elevated"),
    ],
    "amd": [
        dict(key="AMD Radeon overlay", p=0.8, path=r"C:\Program Files\AMD\CNext\CNext\amdow.exe",
             versions=[("24.10.1", 2), ("24.9.1", 2), ("24.8.1", 1)], size=3_114_520,
             windows=[W("AMDOverlayWindowClass", "", topmost=True, layered=True, alpha=255, click=True, tool=True,
                        fullscreen=True)],
             extra=[(r"C:\Program Files\AMD\CNext\CNext\RadeonSoftware.exe", 1),
                    (r"C:\Program Files\AMD\CNext\CNext\AMDRSServ.exe", 1)]),
    ],
    "intel": [
        dict(key="Intel graphics overlay", p=0.6,
             path=r"C:\Program Files\Intel\Intel Graphics Software\IntelGraphicsSoftware.exe",
             versions=[("24.5.0.9", 2), ("24.4.1.2", 1)], size=4_820_144,
             windows=[W("IntelOverlayWindow", "Intel Graphics Overlay DT", topmost=True, layered=True, alpha=230,
                        click=True, tool=True, fullscreen=True)],
             extra=[]),
    ],
}

PROGRAMS = [
    dict(key="Steam", p=0.97, path=r"C:\Program Files (x86)\Steam\steam.exe",
         versions=[("1731024700", 3), ("1729812345", 1)], size=4_417_376,
         windows=[W("SDL_app", "Steam", rect=(1280, 800))],
         extra=[(r"C:\Program Files (x86)\Steam\bin\cef\cef.win64\steamwebhelper.exe", 5),
                (r"C:\Program Files (x86)\Steam\gameoverlayui64.exe", 1)]),
    dict(key="Discord", p=0.85, path=r"C:\Users\{u}\AppData\Local\Discord\app-{ver}\Discord.exe",
         versions=[("1.0.9171", 3), ("1.0.9170", 2), ("1.0.9169", 1)], size=181_332_776,
         windows=[W("Chrome_WidgetWin_1", "#geral | Liga CS - Discord", rect=(1280, 720)),
                  W("Chrome_WidgetWin_1", "Discord Overlay", topmost=True, layered=True, alpha=None, click=True,
                    tool=True, fullscreen=True, p=0.5)],
         extra=[(r"C:\Users\{u}\AppData\Local\Discord\app-{ver}\Discord.exe", 4)]),
    dict(key="Xbox Game Bar", p=0.75,
         path=r"C:\Program Files\WindowsApps\Microsoft.XboxGamingOverlay_{ver}_x64__8wekyb3d8bbwe\GameBar.exe",
         versions=[("7.324.10231.0", 2), ("7.324.9191.0", 1)], size=1_030_656,
         windows=[W("ApplicationFrameWindow", "Game Bar", cloaked=True, fullscreen=True, tool=True)],
         extra=[(r"C:\Program Files\WindowsApps\Microsoft.XboxGamingOverlay_{ver}_x64__8wekyb3d8bbwe\GameBarFTServer.exe", 1)]),
    dict(key="MSI Afterburner", p=0.3, path=r"C:\Program Files (x86)\MSI Afterburner\MSIAfterburner.exe",
         versions=[("4.6.6", 2), ("4.6.5", 1)], size=5_790_200,
         windows=[W("QWidget", "MSI Afterburner", rect=(430, 640), p=0.3)],
         extra=[(r"C:\Program Files (x86)\RivaTuner Statistics Server\RTSS.exe", 1),
                (r"C:\Program Files (x86)\RivaTuner Statistics Server\RTSSHooksLoader64.exe", 1)]),
    dict(key="OBS Studio", p=0.2, path=r"C:\Program Files\obs-studio\bin\64bit\obs64.exe",
         versions=[("30.2.3", 2), ("31.0.0", 1)], size=4_912_104,
         windows=[W("Qt663QWindowIcon", "OBS {ver} - Perfil: Sem Título - Cenas: Sem Título", rect=(1500, 900))],
         extra=[]),
    dict(key="Chrome", p=0.7, path=r"C:\Program Files\Google\Chrome\Application\chrome.exe",
         versions=[("131.0.6778.86", 3), ("131.0.6778.70", 1), ("130.0.6723.117", 1)], size=2_952_728,
         windows=[W("Chrome_WidgetWin_1", "HLTV.org - Google Chrome", rect=(1920, 1040))],
         extra=[(r"C:\Program Files\Google\Chrome\Application\chrome.exe", 8)]),
    dict(key="Edge", p=0.35, path=r"C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe",
         versions=[("131.0.2903.70", 2), ("131.0.2903.63", 1)], size=3_960_872,
         windows=[W("Chrome_WidgetWin_1", "Nova guia e mais 1 página - Pessoal - Microsoft\u200b Edge",
                    rect=(1920, 1040), p=0.4)],
         extra=[(r"C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe", 5)]),
    dict(key="Firefox", p=0.15, path=r"C:\Program Files\Mozilla Firefox\firefox.exe",
         versions=[("133.0", 2), ("132.0.2", 1)], size=683_512,
         windows=[W("MozillaWindowClass", "Liga — Mozilla Firefox", rect=(1920, 1040))],
         extra=[(r"C:\Program Files\Mozilla Firefox\firefox.exe", 6)]),
    dict(key="Spotify", p=0.45, path=r"C:\Users\{u}\AppData\Roaming\Spotify\Spotify.exe",
         versions=[("1.2.52.442", 2), ("1.2.51.345", 1)], size=24_020_480,
         windows=[W("Chrome_WidgetWin_1", "Spotify Premium", rect=(1280, 800))],
         extra=[(r"C:\Users\{u}\AppData\Roaming\Spotify\Spotify.exe", 4)]),
    dict(key="Epic Games", p=0.4,
         path=r"C:\Program Files (x86)\Epic Games\Launcher\Portal\Binaries\Win64\EpicGamesLauncher.exe",
         versions=[("17.2.0", 1), ("17.1.0", 1)], size=4_310_432, windows=[],
         extra=[(r"C:\Program Files (x86)\Epic Games\Launcher\Portal\Binaries\Win64\EpicWebHelper.exe", 3)]),
    dict(key="EasyAntiCheat", p=0.4, path=r"C:\Program Files (x86)\EasyAntiCheat_EOS\EasyAntiCheat_EOS.exe",
         versions=[("6.1.0", 1)], size=6_218_808, windows=[], extra=[], access="elevated"),
    dict(key="Riot Client", p=0.3, path=r"C:\Riot Games\Riot Client\RiotClientServices.exe",
         versions=[("99.0.3.1511", 1)], size=67_432_112, windows=[],
         extra=[(r"C:\Program Files\Riot Vanguard\vgtray.exe", 1)]),
    dict(key="Riot Vanguard", p=0.3, path=r"C:\Program Files\Riot Vanguard\vgc.exe",
         versions=[("1.17.4.4", 1)], size=8_331_160, windows=[], extra=[], access="elevated", after="Riot Client"),
    dict(key="Battle.net", p=0.2, path=r"C:\Program Files (x86)\Battle.net\Battle.net.exe",
         versions=[("2.39.0.15212", 1)], size=3_120_928, windows=[],
         extra=[(r"C:\ProgramData\Battle.net\Agent\Agent.9147\Agent.exe", 1)]),
    dict(key="BattlEye", p=0.15, path=r"C:\Program Files (x86)\Common Files\BattlEye\BEService_x64.exe",
         versions=[("1.254", 1)], size=7_021_240, windows=[], extra=[], access="elevated"),
    dict(key="FACEIT AC", p=0.25, path=r"C:\Program Files\FACEIT AC\faceit-service.exe",
         versions=[("1.0.17.36", 1)], size=3_881_104, windows=[],
         extra=[(r"C:\Program Files\FACEIT AC\faceitclient.exe", 1)], access="elevated"),
    dict(key="WhatsApp", p=0.35,
         path=r"C:\Program Files\WindowsApps\5319275A.WhatsAppDesktop_{ver}_x64__cv1g1gvanyjgm\WhatsApp.exe",
         versions=[("2.2447.5.0", 1), ("2.2446.4.0", 1)], size=2_503_168,
         windows=[W("WinUIDesktopWin32WindowClass", "WhatsApp", rect=(1100, 800), p=0.5)], extra=[]),
    dict(key="Logitech G HUB", p=0.3, path=r"C:\Program Files\LGHUB\lghub.exe",
         versions=[("2024.8.641856", 1)], size=143_210_496, windows=[],
         extra=[(r"C:\Program Files\LGHUB\lghub_agent.exe", 1), (r"C:\Program Files\LGHUB\lghub_updater.exe", 1)]),
    dict(key="Razer Synapse", p=0.15, path=r"C:\Program Files\Razer\RazerAppEngine\RazerAppEngine.exe",
         versions=[("3.9.1031", 1)], size=158_224_896, windows=[], extra=[]),
]

# Installers and updaters that live for a while in a temporary folder (one machine, part of the match).
TEMP_PROGRAMS = [
    (r"C:\Users\{u}\AppData\Local\Temp\is-{tag}.tmp\{name}.tmp", ["DiscordSetup", "obs-studio-setup",
                                                                  "MSIAfterburnerSetup"]),
    (r"C:\Users\{u}\AppData\Local\Temp\{tag}\GoogleUpdateSetup.exe", None),
    (r"C:\Windows\Temp\{tag}\MpSigStub.exe", None),
    (r"C:\Users\{u}\AppData\Local\Temp\nvidia\{tag}\setup.exe", None),
]

GAME = dict(name="Counter-Strike 2", image=r"{lib}\steamapps\common\Counter-Strike Global Offensive\game\bin\win64\cs2.exe",
            cls="SDL_app", title="Counter-Strike 2", size=1_183_744, version="1.40.4.2")

STEAM_LIBRARIES = [(r"C:\Program Files (x86)\Steam", 0.5), (r"D:\SteamLibrary", 0.35), (r"E:\SteamLibrary", 0.15)]

CLIENT_IMAGE = r"C:\Users\{u}\AppData\Local\Programs\Vorn Anti Cheater\vorn-anticheat.exe"
CLIENT_SIZE = 31_457_792

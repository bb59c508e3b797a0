#!/usr/bin/env python3
"""Opens the zip's HTML documentation in headless Chromium.

    check_html.py ZIP DOCS_FOLDER SCREENSHOT

Unpacks ZIP into a folder of its own and loads each page the documents of
DOCS_FOLDER make (Docs/Vornelix/index.html for README.md, NAME.html for
NAME.md) from disk, as a user opens it. From the DOM Chromium built:

- every link resolves inside the unpacked zip, to a page that is there
  (not to Markdown, which a browser shows as its source), and a #fragment
  to an element of the page it names;
- the page's code blocks are the fenced blocks of its Markdown, in order,
  with the same text;
- a page declares its language (zh-CN for the Chinese quick start).

Saves a screenshot of the index in SCREENSHOT. Needs the packages chromium
and a font for Chinese (fonts-noto-cjk): without one, Chinese would show
as boxes, so its absence fails too. Chromium runs with a new empty profile,
without network chatter, and without its sandbox only as root.
"""
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request
import zipfile

from doc_blocks import Tally, all_blocks

tally = Tally()
verdict = tally.verdict


class Page(html.parser.HTMLParser):
    """The links, ids, language and code blocks of a serialised DOM."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links, self.ids, self.code, self.lang = [], set(), [], None
        self._pre = self._code = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "html":
            self.lang = attrs.get("lang")
        elif tag == "a" and "href" in attrs:
            self.links.append(attrs["href"])
        elif tag == "pre":
            self._pre = True
        elif tag == "code" and self._pre:
            self._code = True
            self.code.append("")

    def handle_endtag(self, tag):
        if tag == "pre":
            self._pre = False
        elif tag == "code":
            self._code = False

    def handle_data(self, data):
        if self._code:
            self.code[-1] += data


def chromium(profile, *arguments):
    command = ["chromium", "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    return subprocess.run(command + list(arguments), capture_output=True, timeout=120)


def page_name(markdown_name):
    stem = markdown_name[:-len(".md")]
    return "index.html" if stem == "README" else stem + ".html"


def main():
    zip_path, docs, screenshot = sys.argv[1:4]
    if shutil.which("chromium") is None:
        print("FAIL no chromium (the package chromium)")
        return 1
    fonts = subprocess.run(["fc-list", ":lang=zh", "family"], capture_output=True, text=True)
    verdict(fonts.stdout.strip() != "", "a font for Chinese is installed (fonts-noto-cjk)")
    work = tempfile.mkdtemp(prefix="vornelix-html-")
    try:
        unpacked = os.path.join(work, "zip")
        with zipfile.ZipFile(zip_path) as z:
            z.extractall(unpacked)
        root_url = urllib.parse.urljoin("file:", urllib.request.pathname2url(unpacked)) + "/"
        folder = os.path.join(unpacked, "Docs", "Vornelix")
        documents = sorted(n for n in os.listdir(docs) if n.endswith(".md"))
        pages = {}
        for name in documents:
            path = os.path.join(folder, page_name(name))
            if not os.path.isfile(path):
                verdict(False, "the zip holds Docs/Vornelix/%s for %s" % (page_name(name), name))
                continue
            url = urllib.parse.urljoin("file:", urllib.request.pathname2url(path))
            run = chromium(os.path.join(work, "profile-" + name), "--dump-dom", url)
            page = Page()
            page.feed(run.stdout.decode("utf-8", "replace"))
            verdict(run.returncode == 0 and page.code is not None and page.lang,
                    "Chromium opens %s" % page_name(name), run.stderr.decode()[-300:])
            pages[os.path.normpath(path)] = (name, url, page)

        for path, (name, url, page) in sorted(pages.items()):
            shown = page_name(name)
            want_lang = "zh-CN" if name.endswith(".zh-CN.md") else "en"
            verdict(page.lang == want_lang, "%s is in %s" % (shown, want_lang), str(page.lang))
            bad = []
            for href in page.links:
                target = urllib.parse.urljoin(url, href)
                parts = urllib.parse.urlsplit(target)
                file = os.path.normpath(urllib.request.url2pathname(parts.path))
                if parts.scheme != "file" or not target.startswith(root_url):
                    bad.append("%s leaves the zip" % href)
                elif not os.path.isfile(file):
                    bad.append("%s names no file of the zip" % href)
                elif not file.endswith(".html"):
                    bad.append("%s names no page (a browser shows its source)" % href)
                elif parts.fragment:
                    other = pages.get(file)
                    fragment = urllib.parse.unquote(parts.fragment)
                    if other is None or fragment not in other[2].ids:
                        bad.append("%s names no element of its page" % href)
            verdict(not bad and page.links, "every link of %s resolves inside the zip (%d links)"
                    % (shown, len(page.links)), "; ".join(bad) or "no links")
            want = ["\n".join(lines) + "\n" for _, _, lines, _ in all_blocks(os.path.join(docs, name))]
            same = page.code == want
            detail = ""
            if not same:
                detail = "%d code blocks, the Markdown holds %d" % (len(page.code), len(want))
                for i, (got, expected) in enumerate(zip(page.code, want)):
                    if got != expected:
                        line = next(n for n, (a, b) in enumerate(
                            zip(got.split("\n") + [None], expected.split("\n") + [None])) if a != b)
                        detail += "; block %d line %d shows %r, the Markdown holds %r" % (
                            i + 1, line + 1, (got.split("\n") + [None])[line],
                            (expected.split("\n") + [None])[line])
                        break
            verdict(same, "%s shows the code blocks of %s (%d)" % (shown, name, len(want)), detail)

        os.makedirs(os.path.dirname(os.path.abspath(screenshot)), exist_ok=True)
        if os.path.exists(screenshot):
            os.remove(screenshot)
        index = os.path.join(folder, "index.html")
        run = chromium(os.path.join(work, "profile-screenshot"), "--window-size=1100,1400",
                       "--hide-scrollbars", "--screenshot=" + os.path.abspath(screenshot),
                       urllib.parse.urljoin("file:", urllib.request.pathname2url(index)))
        verdict(run.returncode == 0 and os.path.isfile(screenshot)
                and os.path.getsize(screenshot) > 10000,
                "a screenshot of the index", run.stderr.decode()[-300:])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("HTML pages in Chromium: %d passed, %d failed (the index's screenshot: %s)"
          % (tally.passed, tally.failed, screenshot))
    return 1 if tally.failed else 0


if __name__ == "__main__":
    sys.exit(main())

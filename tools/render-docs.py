#!/usr/bin/python3
"""Renders the user documentation to HTML pages a browser opens from disk.

    render-docs.py SOURCE_FOLDER OUTPUT_FOLDER

Every SOURCE_FOLDER/NAME.md becomes OUTPUT_FOLDER/NAME.html, README.md
index.html. Links to NAME.md (with or without a #fragment) become links to
the page made from it; headings get ids as GitHub makes them, so the
documents' fragment links hold in both. A page's language comes from its
name (NAME.zh-CN.md is zh-CN, others en), and the style names fonts for
Chinese text, with fallbacks, so that it shows on Windows, macOS and Linux.

Runs on Debian's python3-markdown (the package python3-markdown), hence
/usr/bin/python3: the same sources and the same Markdown version give the
same bytes, since nothing of the build (time, folder, user) is written.
"""
import html
import os
import re
import sys

import markdown
from markdown.extensions.toc import TocExtension, slugify_unicode
from markdown.treeprocessors import Treeprocessor

MD_LINK = re.compile(r"^(?P<name>[^/:#?]+)\.md(?P<fragment>#.*)?$")

STYLE = """
body { margin: 0 auto; max-width: 52em; padding: 1em 2em 4em; line-height: 1.5;
  color: #1f2328; background: #fff;
  font-family: "Segoe UI", "Helvetica Neue", Arial, "Microsoft YaHei", "PingFang SC",
    "Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei", sans-serif; }
body:lang(zh) { font-family: "Microsoft YaHei", "PingFang SC", "Noto Sans CJK SC",
  "Source Han Sans SC", "WenQuanYi Micro Hei", "SimHei", sans-serif; }
code, pre { font-family: Consolas, "DejaVu Sans Mono", "Liberation Mono", Menlo,
  "Microsoft YaHei", "Noto Sans Mono CJK SC", "Noto Sans CJK SC", monospace; font-size: 0.92em; }
pre { background: #f6f8fa; padding: 0.8em 1em; overflow-x: auto; line-height: 1.35; }
code { background: #f6f8fa; padding: 0.1em 0.3em; }
pre code { background: none; padding: 0; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #d0d7de; padding: 0.3em 0.7em; text-align: left; vertical-align: top; }
th { background: #f6f8fa; }
h1, h2, h3 { line-height: 1.25; }
h2 { border-bottom: 1px solid #d0d7de; padding-bottom: 0.2em; margin-top: 1.8em; }
nav { font-size: 0.9em; border-bottom: 1px solid #d0d7de; padding-bottom: 0.5em; }
nav a { margin-right: 0.8em; white-space: nowrap; }
a { color: #0969da; }
"""


def page_name(markdown_name):
    """The HTML page made from a document's file name."""
    stem = markdown_name[:-len(".md")]
    return "index.html" if stem == "README" else stem + ".html"


def language(markdown_name):
    parts = markdown_name[:-len(".md")].split(".")
    return parts[1] if len(parts) > 1 else "en"


class LinkRewriter(Treeprocessor):
    """Points links at the documents' pages instead of their Markdown."""

    def __init__(self, md, documents):
        super().__init__(md)
        self.documents = documents

    def run(self, root):
        for link in root.iter("a"):
            match = MD_LINK.match(link.get("href", ""))
            if match and match.group("name") + ".md" in self.documents:
                href = page_name(match.group("name") + ".md") + (match.group("fragment") or "")
                # A link that shows its own target shows the page's name.
                if link.text == link.get("href") and len(link) == 0:
                    link.text = href
                link.set("href", href)


def render(source, documents, markdown_name):
    md = markdown.Markdown(extensions=["tables", "fenced_code",
                                       TocExtension(slugify=slugify_unicode, permalink=False)])
    md.treeprocessors.register(LinkRewriter(md, documents), "vornelix_links", 1)
    text = open(os.path.join(source, markdown_name), encoding="utf-8").read()
    body = md.convert(text)
    title = re.search(r"^# (.+)$", text, re.MULTILINE)
    title = title.group(1).replace("`", "") if title else markdown_name
    nav = " ".join('<a href="%s">%s</a>' % (page_name(name), html.escape(name[:-len(".md")]))
                   for name in documents)
    return ('<!DOCTYPE html>\n<html lang="%s">\n<head>\n<meta charset="utf-8">\n'
            '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            "<title>%s</title>\n<style>%s</style>\n</head>\n<body>\n<nav>%s</nav>\n%s\n"
            "</body>\n</html>\n" % (language(markdown_name), html.escape(title), STYLE, nav, body))


def main():
    if len(sys.argv) != 3:
        print("usage: render-docs.py SOURCE_FOLDER OUTPUT_FOLDER", file=sys.stderr)
        return 2
    source, output = sys.argv[1], sys.argv[2]
    documents = sorted(name for name in os.listdir(source) if name.endswith(".md"))
    # The README first: it is the index.
    documents.sort(key=lambda name: name != "README.md")
    os.makedirs(output, exist_ok=True)
    for name in documents:
        with open(os.path.join(output, page_name(name)), "w", encoding="utf-8", newline="\n") as f:
            f.write(render(source, documents, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())

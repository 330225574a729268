#!/usr/bin/python3
"""Reads one mail message on stdin and prints what a standard mail reader
makes of it, as JSON: Python's email package with policy.default decodes the
headers (RFC 2047 words, address lists, Date, Message-ID) and the text part
(its line ends given as "\\n").
Besides the decoded values it reports the longest encoded word and the
longest header line of every header block (the message's and its parts'),
and every defect the parser noted.
"""
import json
import re
import sys
from email import policy
from email.parser import BytesParser

ENCODED_WORD = re.compile(rb"=\?[^?\s]+\?[bBqQ]\?[^?\s]*\?=")


def header_lines(raw, boundary):
    """The raw lines of the message's header and of every part's header."""
    delimiter = b"--" + boundary.encode() if boundary else None
    lines, in_header = [], True
    for line in raw.replace(b"\r\n", b"\n").split(b"\n"):
        if in_header:
            if line == b"":
                in_header = False
            else:
                lines.append(line)
        elif delimiter is not None and line == delimiter:
            in_header = True
    return lines


def addresses(message, name):
    header = message[name]
    if header is None:
        return []
    return [{"name": a.display_name, "address": a.addr_spec} for a in header.addresses]


def main():
    raw = sys.stdin.buffer.read()
    message = BytesParser(policy=policy.default).parsebytes(raw)
    lines = header_lines(raw, message.get_boundary())

    defects = [repr(d) for part in message.walk() for d in part.defects]
    for name, value in message.items():
        defects += ["%s: %r" % (name, d) for d in getattr(value, "defects", ())]

    body = message.get_body(preferencelist=("plain",))
    date = message["date"]
    result = {
        "subject": str(message["subject"]) if message["subject"] is not None else None,
        "x_mailer": str(message["x-mailer"]) if message["x-mailer"] is not None else None,
        "from": addresses(message, "from"),
        "to": addresses(message, "to"),
        "date": date.datetime.timestamp() if date is not None and date.datetime else None,
        "date_offset": date.datetime.utcoffset().total_seconds()
        if date is not None and date.datetime and date.datetime.utcoffset() is not None else None,
        "message_id": str(message["message-id"]).strip() if message["message-id"] is not None else None,
        "body": body.get_content().replace("\r\n", "\n") if body is not None else None,
        "charset": body.get_content_charset() if body is not None else None,
        "attachments": [{"filename": a.get_filename(), "content": a.get_content().decode("latin-1")}
                        for a in message.iter_attachments()],
        "longest_word": max([len(w) for line in lines for w in ENCODED_WORD.findall(line)], default=0),
        "longest_line": max([len(line) for line in lines], default=0),
        "defects": defects,
    }
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()

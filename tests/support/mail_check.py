#!/usr/bin/python3
"""Reads one mail message on stdin and prints what a standard mail reader
makes of it, as JSON: Python's email package with policy.default decodes the
headers (RFC 2047 words, address lists, Date, Message-ID) and the text part
(its line ends given as "\\n").
Besides the decoded values it reports the longest encoded word and the
longest header line of every header block (the message's and its parts'),
every defect the parser noted, and the lines a reader splits or a delivery
changes: every line that begins with the boundary's delimiter (RFC 2046: a
reader ends a part there, whatever follows), every line that begins with
"From " (an mbox delivery turns it into ">From "), and every header line
made of blanks only (RFC 5322 forbids them).
Each address also carries its display name as read by the rule of RFC 2047,
6.2 (white space between two encoded words is dropped; Python's own legacy
decoder), and "cuts": the decoded text of every encoded word of the name
that another encoded word follows, so that a test sees where a name was cut.
"""
import json
import re
import sys
from email import _header_value_parser as parser
from email import policy
from email.header import decode_header, make_header
from email.parser import BytesParser
from email.utils import unquote

ENCODED_WORD = re.compile(rb"=\?[^?\s]+\?[bBqQ]\?[^?\s]*\?=")
ENCODED_WORD_TEXT = re.compile(ENCODED_WORD.pattern.decode())


def header_lines(raw, boundary):
    """The raw lines of the message's header and of every part's header."""
    delimiter = b"--" + boundary.encode() if boundary else None
    lines, in_header = [], True
    for line in raw_lines(raw):
        if in_header:
            if line == b"":
                in_header = False
            else:
                lines.append(line)
        elif delimiter is not None and line == delimiter:
            in_header = True
    return lines


def raw_lines(raw):
    return raw.replace(b"\r\n", b"\n").split(b"\n")


def written(token):
    """A token of the parse tree as it was written (an encoded word's text
    stands decoded in the tree)."""
    if getattr(token, "token_type", None) == "encoded-word":
        return ENCODED_WORD_TEXT.match(token.cte).group()
    if isinstance(token, str):
        return str(token)
    return "".join(written(part) for part in token)


def display_names(value):
    """The display name of every mailbox of an address header, as written."""
    names = []
    for mailbox in parser.get_address_list(value)[0].all_mailboxes:
        found = [t for part in mailbox if part.token_type == "name-addr"
                 for t in part if t.token_type == "display-name"]
        names.append(written(found[0]).strip() if found else "")
    return names


def cuts(raw_name):
    """The decoded words of a name that another encoded word follows."""
    words = list(ENCODED_WORD.finditer(raw_name.encode()))
    return [str(make_header(decode_header(a.group().decode())))
            for a, b in zip(words, words[1:]) if raw_name.encode()[a.end():b.start()].strip() == b""]


def addresses(message, name):
    header = message[name]
    if header is None:
        return []
    source = [value for key, value in message.raw_items() if key.lower() == name][0]
    out = []
    for a, written in zip(header.addresses, display_names("".join(source.splitlines()))):
        rfc2047 = str(make_header(decode_header(written))) if written else ""
        if written.startswith('"') and written.endswith('"'):
            rfc2047 = unquote(written)
        out.append({"name": a.display_name, "address": a.addr_spec, "rfc2047_name": rfc2047,
                    "cuts": cuts(written)})
    return out


def main():
    raw = sys.stdin.buffer.read()
    message = BytesParser(policy=policy.default).parsebytes(raw)
    lines = header_lines(raw, message.get_boundary())
    delimiter = b"--" + message.get_boundary().encode() if message.get_boundary() else None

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
        "boundary": message.get_boundary(),
        "leaf_parts": len([part for part in message.walk() if not part.is_multipart()]),
        "boundary_lines": [line.decode("latin-1") for line in raw_lines(raw)
                           if delimiter is not None and line.startswith(delimiter)],
        "from_lines": [line.decode("latin-1") for line in raw_lines(raw) if line.startswith(b"From ")],
        "blank_header_lines": len([line for line in lines if line.strip(b" \t") == b""]),
    }
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()

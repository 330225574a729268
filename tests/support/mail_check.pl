#!/usr/bin/perl
# Reads one mail message on stdin and prints, as JSON, its unstructured
# header fields (Subject, X-Mailer; null where missing) as Perl's Email::MIME
# reads them: it unfolds a line break and the run of white space after it
# into one blank, as Email::Simple does, and then decodes the RFC 2047 words
# (Encode's MIME-Header). Python's email (mail_check.py) keeps that run as
# it is.
use strict;
use warnings;
use Email::MIME;
use JSON::PP;

binmode STDIN;
my $raw = do { local $/; <STDIN> };
my $message = Email::MIME->new($raw);
my %fields = (subject => 'Subject', x_mailer => 'X-Mailer');
my %read = map { $_ => scalar $message->header_str($fields{$_}) } keys %fields;
print JSON::PP->new->utf8->canonical->encode(\%read);

#!/usr/bin/perl
# Prints what a Windows shortcut (.lnk, the Shell Link Binary File Format)
# starts, one "key=value" line each, in UTF-8:
#   target=   the file it points at (LinkInfo's local path)
#   workdir=  its working directory ("Iniciar em"), empty when it has none
#   arguments=
# Reading the file itself, not asking Windows, shows what any Explorer will do.
# Usage: read-shortcut.pl FILE.lnk
use strict;
use warnings;
use Encode qw(decode);

my $path = shift or die "usage: $0 FILE.lnk\n";
open my $fh, '<:raw', $path or die "$path: $!\n";
my $lnk = do { local $/; <$fh> };
close $fh;

my %flag = (
  id_list => 0x01, link_info => 0x02, name => 0x04, relative_path => 0x08,
  working_dir => 0x10, arguments => 0x20, icon_location => 0x40, unicode => 0x80,
);
my $clsid = "\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46";
die "$path: not a shortcut\n"
  unless length($lnk) >= 76 && unpack('V', $lnk) == 0x4C && substr($lnk, 4, 16) eq $clsid;
my $flags = unpack('V', substr($lnk, 20, 4));
my $at = 76;

$at += 2 + unpack('v', substr($lnk, $at, 2)) if $flags & $flag{id_list};

my $target = '';
if ($flags & $flag{link_info}) {
  my $info = substr($lnk, $at, unpack('V', substr($lnk, $at, 4)));
  my ($header_size, $info_flags, undef, $base_at, undef, $suffix_at) = unpack('V6', substr($info, 4, 24));
  my $ansi_z = sub { my $s = substr($info, $_[0]); $s =~ s/\0.*//s; decode('cp1252', $s) };
  my $wide_z = sub {
    my $s = substr($info, $_[0]);
    my $end = 0;
    $end += 2 while $end + 1 < length($s) && substr($s, $end, 2) ne "\0\0";
    decode('UTF-16LE', substr($s, 0, $end));
  };
  if ($info_flags & 1) {    # VolumeIDAndLocalBasePath
    if ($header_size >= 0x24) {
      my ($wide_base_at, $wide_suffix_at) = unpack('V2', substr($info, 28, 8));
      $target = $wide_z->($wide_base_at) . ($wide_suffix_at ? $wide_z->($wide_suffix_at) : q()) if $wide_base_at;
    }
    $target = $ansi_z->($base_at) . $ansi_z->($suffix_at) if $target eq '';
  }
  $at += length $info;
}
die "$path: the shortcut names no local file\n" if $target eq '';

my %text;
for my $key (qw(name relative_path working_dir arguments icon_location)) {
  next unless $flags & $flag{$key};
  my $count = unpack('v', substr($lnk, $at, 2));
  $at += 2;
  if ($flags & $flag{unicode}) {
    $text{$key} = decode('UTF-16LE', substr($lnk, $at, 2 * $count));
    $at += 2 * $count;
  } else {
    $text{$key} = decode('cp1252', substr($lnk, $at, $count));
    $at += $count;
  }
  # Wine counts the terminating NUL in; Windows reads the string up to it.
  $text{$key} =~ s/\0.*//s;
}

binmode STDOUT, ':encoding(UTF-8)';
print "target=$target\n";
print 'workdir=', $text{working_dir} // '', "\n";
print 'arguments=', $text{arguments} // '', "\n";

# On a terminal the dialogs are prompts: the message and numbered buttons
# on standard error, the choice read from standard input. A password is
# read without echo, a file dialog takes a path (asked again while it
# names no file), and the end of input cancels. The engine runs on a
# pseudo-terminal that a small driver types into after each prompt.
cd "$DZ_TEST_WORK" || exit 2
printf 'some text\n' > a.txt
cat > t.dz <<'EOF2'
on startUp
  answer "Save?" with "No" or "Yes"
  put "it=" & it & " result=" & the result
  answer "Really?" with "Cancel" or "OK" titled "Check"
  put "it=" & it
  ask password "Password:"
  put "password matches:" && (it is "s3cret")
  ask "Name?" with "Joe"
  put "it=" & it
  answer file "Open which?" with type "Text|txt" or type "All"
  put "it=" & it & " result=" & the result
  answer folder "Where?"
  put "it=" & it
  ask file "Save as:" with "new.txt"
  put "it=" & it
  answer color with "red"
  put "it=" & it
  ask "Once more?"
  put "it=" & it & " result=" & the result
end startUp
EOF2
python3 - "$PWD" <<'EOF2'
import os, pty, select, sys, time
work = os.path.realpath(sys.argv[1])
os.makedirs(os.path.join(work, "home"), exist_ok=True)
os.environ["HOME"] = os.path.join(work, "home")
pid, fd = pty.fork()
if pid == 0:
    os.execvp("dz", ["dz", "t.dz"])
out = b""
pos = 0
def expect(text, timeout=20):
    global out, pos
    end = time.time() + timeout
    while out.find(text.encode(), pos) < 0:
        left = end - time.time()
        if left <= 0:
            break
        r, _, _ = select.select([fd], [], [], left)
        if not r:
            break
        try:
            data = os.read(fd, 4096)
        except OSError:
            break
        if not data:
            break
        out += data
    at = out.find(text.encode(), pos)
    if at < 0:
        sys.stdout.write(out.decode(errors="replace").replace("\r\n", "\n"))
        print("\n** no prompt %r" % text)
        sys.exit(1)
    pos = at + len(text)
def reply(prompt, text):
    expect(prompt)
    os.write(fd, text.encode())
reply("Choose 1-2 [2]: ", "2\n")
reply("it=Yes", "")
reply("Choose 1-2 [2]: ", "cancel\n")
reply("Password: ", "s3cret\n")
reply("Name? [Joe] ", "\n")
reply("File: ", "nosuch.txt\n")
reply("File: ", "a.txt\n")
reply("Folder: ", "~\n")
reply("Save as [", "\n")
reply("Colour (red,green,blue or a name) [red]: ", "bleu\n")
reply("]: ", "0,128,255\n")
reply("Once more? ", "\x04")
expect("result=Cancel")
time.sleep(0.2)
try:
    while True:
        r, _, _ = select.select([fd], [], [], 2)
        if not r:
            break
        data = os.read(fd, 4096)
        if not data:
            break
        out += data
except OSError:
    pass
_, status = os.waitpid(pid, 0)
text = out.decode(errors="replace").replace("\r\n", "\n")
text = text.replace(work, "WORK")
sys.stdout.write(text)
print("password echoed:", "s3cret" in text)
print("status", os.WEXITSTATUS(status))
EOF2

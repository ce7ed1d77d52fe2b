-- Accounts, sessions and refresh tokens, plus the request identity helpers.
-- The tables are private to the gateway: only service_role reaches them, and
-- mostly through the SECURITY DEFINER functions below. Passwords are bcrypt
-- hashes (pgcrypto); refresh tokens are stored as SHA-256 digests only.
CREATE SCHEMA IF NOT EXISTS auth;
REVOKE ALL ON SCHEMA auth FROM PUBLIC;
GRANT USAGE ON SCHEMA auth TO anon, authenticated, service_role;

CREATE TABLE IF NOT EXISTS auth.users (
  id                   uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  email                text NOT NULL,
  encrypted_password   text NOT NULL,
  email_confirmed_at   timestamptz NOT NULL DEFAULT now(),
  user_metadata        jsonb NOT NULL DEFAULT '{}' CHECK (jsonb_typeof(user_metadata) = 'object'),
  app_metadata         jsonb NOT NULL DEFAULT '{"provider":"email","providers":["email"]}'
                         CHECK (jsonb_typeof(app_metadata) = 'object'),
  password_changed_at  timestamptz,
  temp_password_set_at timestamptz,
  last_sign_in_at      timestamptz,
  created_at           timestamptz NOT NULL DEFAULT now(),
  updated_at           timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT users_email_lower CHECK (email = lower(email))
);
CREATE UNIQUE INDEX IF NOT EXISTS users_email_key ON auth.users (email);

CREATE TABLE IF NOT EXISTS auth.sessions (
  id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id    uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  not_after  timestamptz NOT NULL DEFAULT now() + interval '30 days',
  revoked_at timestamptz
);
CREATE INDEX IF NOT EXISTS sessions_user_id_idx ON auth.sessions (user_id);

CREATE TABLE IF NOT EXISTS auth.refresh_tokens (
  id         bigserial PRIMARY KEY,
  token_hash text NOT NULL UNIQUE,
  session_id uuid NOT NULL REFERENCES auth.sessions (id) ON DELETE CASCADE,
  parent     bigint REFERENCES auth.refresh_tokens (id) ON DELETE CASCADE,
  revoked    boolean NOT NULL DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS refresh_tokens_session_idx ON auth.refresh_tokens (session_id);

REVOKE ALL ON ALL TABLES IN SCHEMA auth FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA auth TO service_role;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA auth TO service_role;

-- Request identity, read from the claims the gateway sets per transaction.
CREATE OR REPLACE FUNCTION auth.jwt() RETURNS jsonb
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb $$;

CREATE OR REPLACE FUNCTION auth.uid() RETURNS uuid
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT nullif(auth.jwt() ->> 'sub', '')::uuid $$;

CREATE OR REPLACE FUNCTION auth.role() RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT nullif(auth.jwt() ->> 'role', '') $$;

GRANT EXECUTE ON FUNCTION auth.jwt(), auth.uid(), auth.role() TO anon, authenticated, service_role;

-- Hash of an opaque refresh token as stored.
CREATE OR REPLACE FUNCTION auth.token_digest(p_token text) RETURNS text
LANGUAGE sql IMMUTABLE
SET search_path = public, pg_temp
AS $$ SELECT encode(digest(p_token, 'sha256'), 'hex') $$;

-- A new opaque refresh token: 120 random bytes as 160 base64url characters.
CREATE OR REPLACE FUNCTION auth.new_refresh_token() RETURNS text
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$ SELECT translate(encode(gen_random_bytes(120), 'base64'), E'+/=\n', '-_') $$;

-- Creates a confirmed user. Returns its id. The e-mail is folded to lower case.
-- p_temporary marks the password as a temporary one (must be changed).
CREATE OR REPLACE FUNCTION auth.create_user(p_email text, p_password text,
                                            p_user_metadata jsonb DEFAULT '{}',
                                            p_app_metadata jsonb DEFAULT '{"provider":"email","providers":["email"]}',
                                            p_temporary boolean DEFAULT true)
RETURNS uuid
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  v_id uuid;
BEGIN
  IF p_password IS NULL OR length(p_password) < 8 OR octet_length(p_password) > 72 THEN
    RAISE EXCEPTION USING MESSAGE = 'Password must be 8 to 72 characters long.', ERRCODE = '22023';
  END IF;
  INSERT INTO auth.users (email, encrypted_password, user_metadata, app_metadata, temp_password_set_at)
  VALUES (lower(trim(p_email)), crypt(p_password, gen_salt('bf', 10)),
          coalesce(p_user_metadata, '{}'),
          coalesce(p_app_metadata, '{"provider":"email","providers":["email"]}'),
          CASE WHEN p_temporary THEN now() END)
  RETURNING id INTO v_id;
  RETURN v_id;
END
$$;

-- Verifies a password. Returns the user row (and records the sign-in) or no row.
-- Unknown e-mail and wrong password give the same empty answer; a dummy hash is
-- still computed for unknown e-mails so timing does not tell them apart.
CREATE OR REPLACE FUNCTION auth.sign_in_password(p_email text, p_password text)
RETURNS SETOF auth.users
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  v_user auth.users;
BEGIN
  SELECT * INTO v_user FROM auth.users WHERE email = lower(trim(p_email));
  IF NOT FOUND THEN
    PERFORM crypt(coalesce(p_password, ''), gen_salt('bf', 10));
    RETURN;
  END IF;
  IF p_password IS NULL OR v_user.encrypted_password <> crypt(p_password, v_user.encrypted_password) THEN
    RETURN;
  END IF;
  UPDATE auth.users SET last_sign_in_at = now() WHERE id = v_user.id RETURNING * INTO v_user;
  RETURN NEXT v_user;
END
$$;

-- Failed password grants, for the sign-in rate limit: per client address and
-- e-mail, so that guesses from one address do not lock the account out for
-- everyone, and per address over all e-mails.
CREATE TABLE IF NOT EXISTS auth.failed_sign_ins (
  id     bigserial PRIMARY KEY,
  email  text NOT NULL,
  client text NOT NULL DEFAULT '',
  at     timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS failed_sign_ins_email_idx ON auth.failed_sign_ins (email, client, at);
CREATE INDEX IF NOT EXISTS failed_sign_ins_client_idx ON auth.failed_sign_ins (client, at);
REVOKE ALL ON auth.failed_sign_ins FROM PUBLIC;
GRANT SELECT, INSERT, DELETE ON auth.failed_sign_ins TO service_role;

-- Password grant with the rate limit: status 'ok' (user_id set), 'invalid'
-- (unknown e-mail or wrong password, the same answer) or 'rate_limited'
-- (p_max_failures failures for this e-mail from p_client, or
-- p_max_client_failures from p_client for any e-mails, within p_window;
-- nothing checked). p_client is the caller's address ('' when unknown).
CREATE OR REPLACE FUNCTION auth.sign_in(p_email text, p_password text,
                                        p_client text DEFAULT '',
                                        p_max_failures integer DEFAULT 10,
                                        p_max_client_failures integer DEFAULT 100,
                                        p_window interval DEFAULT interval '15 minutes',
                                        OUT status text, OUT user_id uuid)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  v_email text := lower(trim(coalesce(p_email, '')));
  v_client text := coalesce(p_client, '');
  v_user auth.users;
BEGIN
  -- serialise attempts per e-mail and address so parallel guesses all count
  PERFORM pg_advisory_xact_lock(hashtext('auth.sign_in:' || v_email || ' ' || v_client));
  IF (SELECT count(*) FROM auth.failed_sign_ins f
       WHERE f.email = v_email AND f.client = v_client AND f.at > now() - p_window) >= p_max_failures
     OR (SELECT count(*) FROM auth.failed_sign_ins f
          WHERE f.client = v_client AND f.at > now() - p_window) >= p_max_client_failures THEN
    status := 'rate_limited';
    RETURN;
  END IF;
  SELECT * INTO v_user FROM auth.sign_in_password(v_email, p_password);
  IF v_user.id IS NULL THEN
    INSERT INTO auth.failed_sign_ins (email, client) VALUES (v_email, v_client);
    DELETE FROM auth.failed_sign_ins f WHERE f.at < now() - p_window;
    status := 'invalid';
    RETURN;
  END IF;
  DELETE FROM auth.failed_sign_ins f WHERE f.email = v_email AND f.client = v_client;
  status := 'ok';
  user_id := v_user.id;
END
$$;

-- The user object of the auth answers.
CREATE OR REPLACE FUNCTION auth.user_object(p_user_id uuid) RETURNS jsonb
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT jsonb_build_object(
           'id', u.id, 'aud', 'authenticated', 'role', 'authenticated', 'email', u.email,
           'email_confirmed_at', u.email_confirmed_at, 'phone', '', 'confirmed_at', u.email_confirmed_at,
           'last_sign_in_at', u.last_sign_in_at, 'app_metadata', u.app_metadata,
           'user_metadata', u.user_metadata, 'identities', '[]'::jsonb,
           'created_at', u.created_at, 'updated_at', u.updated_at, 'is_anonymous', false)
    FROM auth.users u WHERE u.id = p_user_id
$$;

-- Merges keys into user_metadata; returns the user object (null: no such user).
CREATE OR REPLACE FUNCTION auth.update_user_metadata(p_user_id uuid, p_data jsonb) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  IF p_data IS NOT NULL AND jsonb_typeof(p_data) <> 'object' THEN
    RAISE EXCEPTION USING MESSAGE = 'User data must be an object.', ERRCODE = '22023';
  END IF;
  UPDATE auth.users SET user_metadata = user_metadata || coalesce(p_data, '{}'), updated_at = now()
   WHERE id = p_user_id;
  RETURN auth.user_object(p_user_id);
END
$$;

-- Sets a password. p_temporary: a reset to the temporary password (flags the
-- account); otherwise a real change by the user (recorded as changed now).
CREATE OR REPLACE FUNCTION auth.set_password(p_user_id uuid, p_password text, p_temporary boolean DEFAULT false)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  IF p_password IS NULL OR length(p_password) < 8 OR octet_length(p_password) > 72 THEN
    RAISE EXCEPTION USING MESSAGE = 'Password must be 8 to 72 characters long.', ERRCODE = '22023';
  END IF;
  UPDATE auth.users
     SET encrypted_password = crypt(p_password, gen_salt('bf', 10)),
         password_changed_at = CASE WHEN p_temporary THEN password_changed_at ELSE clock_timestamp() END,
         temp_password_set_at = CASE WHEN p_temporary THEN clock_timestamp() ELSE temp_password_set_at END,
         updated_at = now()
   WHERE id = p_user_id;
  IF NOT FOUND THEN
    RAISE EXCEPTION USING MESSAGE = 'User not found.', ERRCODE = 'P0002';
  END IF;
END
$$;

-- Starts a session with its first refresh token.
CREATE OR REPLACE FUNCTION auth.create_session(p_user_id uuid, p_lifetime interval DEFAULT interval '30 days',
                                               OUT session_id uuid, OUT refresh_token text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  INSERT INTO auth.sessions (user_id, not_after) VALUES (p_user_id, now() + p_lifetime)
  RETURNING id INTO session_id;
  refresh_token := auth.new_refresh_token();
  INSERT INTO auth.refresh_tokens (token_hash, session_id) VALUES (auth.token_digest(refresh_token), session_id);
END
$$;

-- Spends a refresh token and hands out its successor.
-- status: 'ok' (new token in refresh_token), 'not_found' (unknown, revoked or
-- expired session), 'already_used' (a spent token reused after the grace
-- period: the whole session is revoked). Within the grace period a reused token
-- yields its already issued successor again (status 'ok').
-- The raw successor is not stored, so a reuse within the grace period mints a
-- fresh sibling; the earlier successor stays valid as well.
CREATE OR REPLACE FUNCTION auth.refresh_session(p_refresh_token text, p_grace interval DEFAULT interval '10 seconds',
                                                OUT status text, OUT session_id uuid, OUT user_id uuid,
                                                OUT refresh_token text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  v_tok  auth.refresh_tokens;
  v_sess auth.sessions;
  v_child auth.refresh_tokens;
BEGIN
  SELECT * INTO v_tok FROM auth.refresh_tokens WHERE token_hash = auth.token_digest(p_refresh_token) FOR UPDATE;
  IF NOT FOUND THEN
    status := 'not_found'; RETURN;
  END IF;
  SELECT * INTO v_sess FROM auth.sessions s WHERE s.id = v_tok.session_id FOR UPDATE;
  IF v_sess.revoked_at IS NOT NULL OR v_sess.not_after <= now() THEN
    status := 'not_found'; RETURN;
  END IF;
  IF v_tok.revoked THEN
    SELECT * INTO v_child FROM auth.refresh_tokens c WHERE c.parent = v_tok.id ORDER BY c.id LIMIT 1;
    IF v_child.id IS NULL OR v_child.created_at + p_grace < now() THEN
      UPDATE auth.sessions SET revoked_at = now() WHERE id = v_sess.id;
      UPDATE auth.refresh_tokens SET revoked = true WHERE auth.refresh_tokens.session_id = v_sess.id;
      status := 'already_used'; RETURN;
    END IF;
  END IF;
  UPDATE auth.refresh_tokens SET revoked = true WHERE id = v_tok.id;
  refresh_token := auth.new_refresh_token();
  INSERT INTO auth.refresh_tokens (token_hash, session_id, parent)
  VALUES (auth.token_digest(refresh_token), v_sess.id, v_tok.id);
  status := 'ok';
  session_id := v_sess.id;
  user_id := v_sess.user_id;
END
$$;

-- True while the session may be used (not revoked, not past its end).
CREATE OR REPLACE FUNCTION auth.session_is_live(p_session_id uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT EXISTS (SELECT 1 FROM auth.sessions
                  WHERE id = p_session_id AND revoked_at IS NULL AND not_after > now())
$$;

-- Ends one session.
CREATE OR REPLACE FUNCTION auth.revoke_session(p_session_id uuid) RETURNS void
LANGUAGE sql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  UPDATE auth.sessions SET revoked_at = coalesce(revoked_at, now()) WHERE id = p_session_id;
  UPDATE auth.refresh_tokens SET revoked = true WHERE session_id = p_session_id;
$$;

-- Ends every session of a user, except p_keep_session when given.
CREATE OR REPLACE FUNCTION auth.revoke_user_sessions(p_user_id uuid, p_keep_session uuid DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  v_n integer;
BEGIN
  UPDATE auth.refresh_tokens t SET revoked = true
    FROM auth.sessions s
   WHERE t.session_id = s.id AND s.user_id = p_user_id
     AND s.id IS DISTINCT FROM p_keep_session;
  UPDATE auth.sessions SET revoked_at = now()
   WHERE user_id = p_user_id AND revoked_at IS NULL AND id IS DISTINCT FROM p_keep_session;
  GET DIAGNOSTICS v_n = ROW_COUNT;
  RETURN v_n;
END
$$;

REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA auth FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.jwt(), auth.uid(), auth.role() TO anon, authenticated, service_role;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA auth TO service_role;
